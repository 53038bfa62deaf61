# SPDX-License-Identifier: MIT
# discalc.dask.frame() on a distributed.LocalCluster of two worker processes: the rows as
# discalc.frame() and discalc-cli --batch give them.
import dask.dataframe
import distributed
import numpy
import pandas
import pytest

import discalc
import discalc.dask
from test_batch_equal import assert_holds_the_plain_cells, generated_rows


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    )
    with distributed.Client(cluster) as client:
        yield client
    cluster.close()


@pytest.fixture(scope="module")
def rows():
    return pandas.DataFrame(generated_rows(seed=7)[:20_000])


def test_partitions_on_two_workers_give_the_batchs_rows(client, rows, cli, tmp_path):
    assert len(client.scheduler_info()["workers"]) == 2
    book = dask.dataframe.from_pandas(rows, npartitions=8)
    priced = discalc.dask.frame(book, jobs=2)
    assert tuple(priced.columns) == discalc.FRAME_COLUMNS
    result = priced.compute()
    # Every worker took part.
    assert len(client.run(lambda: 1)) == 2
    pandas.testing.assert_frame_equal(result, discalc.frame(rows))
    # The batch's plain cells of the same rows, read back: the same values.
    file = tmp_path / "rows.csv"
    rows.to_csv(file, index=False, lineterminator="\n")
    run = cli.run("--batch", str(file), "--cells", "plain")
    assert_holds_the_plain_cells(result, run.stdout.decode())


def test_the_defaults_are_one_days_for_every_partition(client):
    book = dask.dataframe.from_pandas(pandas.DataFrame({"discount": ["5"] * 40}), npartitions=4)
    result = discalc.dask.frame(book).compute()
    today = discalc.calculate(mode="none")
    assert (result["today"] == pandas.Timestamp(today.today)).all()
    assert (result["days"] == 1).all()


def test_mistakes_are_told_on_the_client(client):
    book = dask.dataframe.from_pandas(pandas.DataFrame({"matruity": ["2025-04-02"]}), npartitions=1)
    with pytest.raises(discalc.ConvertError, match="unknown column 'matruity'"):
        discalc.dask.frame(book)
    with pytest.raises(discalc.ConvertError) as caught:
        discalc.dask.frame(book.rename(columns={"matruity": "maturity"}), basis=300)
    assert caught.value.option == "--basis"
    with pytest.raises(TypeError):
        discalc.dask.frame(pandas.DataFrame({"discount": ["5"]}))
