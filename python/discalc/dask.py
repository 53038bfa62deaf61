# SPDX-License-Identifier: MIT
"""discalc over Dask: discalc.frame() on every partition of a Dask DataFrame.

    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    client = Client(LocalCluster(n_workers=2, processes=True))  # or Client("tcp://host:8786")
    book = dd.from_pandas(rows, npartitions=8)  # rows: a pandas DataFrame as frame() takes
    priced = discalc.dask.frame(book)           # lazy, with the columns FRAME_COLUMNS
    priced.compute()                            # each partition priced on a worker

Each partition is priced by discalc.frame() on the worker that holds it, with the same exact
arithmetic, so the rows come out digit for digit as one frame() or discalc-cli --batch gives them.
"""

from __future__ import annotations

from typing import Any, Optional

import discalc

__all__ = ["frame"]


def frame(
    data: Any, *, jobs: Optional[int] = None, strict: bool = False, **options: Any
) -> Any:
    """discalc.frame() over a Dask DataFrame, by map_partitions with the result's meta.

    frame(ddf, jobs=None, strict=False, **options) -> dask.dataframe.DataFrame

    The columns, options and results are discalc.frame()'s; the result keeps the partitions and
    the divisions of `data`. The options are checked and the columns named at once, on the
    client (a ConvertError is raised here, not in a worker). Where neither a column nor an option
    gives today or the maturity, today's and tomorrow's dates are taken here too, once, so that
    every partition, wherever and whenever it runs, starts from the same days.

    On a worker, `jobs` threads price a partition (default: one per core the worker's process
    may run on); give a worker process one thread of Dask's own (nthreads=1) and as many
    processes as machines, or set jobs to the cores each of its Dask threads may take.
    """
    import dask.dataframe

    if not isinstance(data, dask.dataframe.DataFrame):
        raise TypeError("discalc.dask.frame() takes a dask.dataframe.DataFrame")
    named = {str(name).strip(" \t").lstrip("-").lower() for name in data.columns}
    options = dict(options)
    if options.get("today") is None and "today" not in named or (
        options.get("maturity") is None and "maturity" not in named
    ):
        days = discalc.calculate(mode="none")
        if options.get("today") is None:
            options["today"] = days.today
        if options.get("maturity") is None:
            options["maturity"] = days.maturity
    meta = discalc.frame(data._meta, jobs=1, strict=strict, **options)
    return data.map_partitions(
        discalc.frame, jobs=jobs, strict=strict, meta=meta, **options
    )
