# SPDX-License-Identifier: MIT
# discalc.frame() and discalc.to_csv() against discalc-cli --batch on 100,000 generated rows: the
# same CSV byte for byte, under both forms of cells, from texts and from typed columns, and the
# frame's values those of the plain cells.
import csv
import datetime
import io
import math
import os
import random

import numpy
import pandas
import pytest

import discalc

# 100,000 rows; fewer where DISCALC_PYTEST_ROWS says (the sanitizers' build).
ROWS = int(os.environ.get("DISCALC_PYTEST_ROWS", "100000"))
COLUMNS = ["today", "maturity", "discount", "yield", "decimals", "mode", "reckoning", "basis"]


def generated_rows(seed=34):
    """Rows of every mode and reckoning, with the texts a book holds and the mistakes it may."""
    pick = random.Random(seed)
    epoch = datetime.date(2024, 1, 1)
    rows = []
    for _ in range(ROWS):
        today = epoch + datetime.timedelta(days=pick.randrange(0, 3000))
        maturity = today + datetime.timedelta(days=pick.choice([0, 1, 7, 28, 91, 182, 364, pick.randrange(1, 800)]))
        discount = round(pick.uniform(0.001, 40), pick.choice([0, 1, 2, 3, 6]))
        yield_ = round(pick.uniform(-1, 60), pick.choice([0, 2, 3, 4]))
        row = {
            "today": today.isoformat(),
            "maturity": maturity.isoformat(),
            "discount": discalc.number_text(discount),
            "yield": discalc.number_text(yield_),
            "decimals": str(pick.choice([0, 2, 3, 3, 3, 6, 18])),
            "mode": pick.choice(["yield", "discount", "date", "none", "Yield"]),
            "reckoning": pick.choice(["invested", "face"]),
            "basis": pick.choice(["365", "360", ""]),
        }
        damage = pick.randrange(60)
        if damage == 0:
            row["today"] = pick.choice(["", "2025-02-30", "13/45/25", "1999-12-31", "12/31/25"])
        elif damage == 1:
            row["discount"] = pick.choice(["", "abc", "5,25", "1e400", " 5", "100", '5"'])
        elif damage == 2:
            row["yield"] = pick.choice(["", "0", "x", "-36500"])
        elif damage == 3:
            row["decimals"] = pick.choice(["", "-1", "x", "19", "$A"])
        elif damage == 4:
            row["mode"] = pick.choice(["fastest", ""])
        elif damage == 5:
            row["basis"] = "300"
        rows.append(row)
    return rows


@pytest.fixture(scope="module")
def book(tmp_path_factory):
    rows = generated_rows()
    path = tmp_path_factory.mktemp("book") / "book.csv"
    with open(path, "w", newline="") as file:
        writer = csv.DictWriter(file, COLUMNS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)
    texts = pandas.read_csv(path, dtype=str, keep_default_na=False)
    assert len(texts) == ROWS
    return path, texts


def batch(cli, *args):
    run = cli.run("--batch", *args)
    assert run.returncode in (0, 1), run.stderr
    return run.stdout.decode("utf-8", "surrogateescape")


@pytest.mark.parametrize("cells", ["fields", "plain"])
def test_text_cells_give_the_batchs_csv(cli, book, cells):
    path, texts = book
    expected = batch(cli, str(path), "--cells", cells)
    assert discalc.to_csv(texts, cells=cells) == expected
    assert discalc.to_csv(texts, cells=cells, jobs=1) == expected


@pytest.mark.parametrize("delimiter", [";", "\t"])
def test_other_delimiters_give_the_batchs_csv(cli, book, tmp_path, delimiter):
    path, texts = book
    subset = texts.iloc[:20_000]
    file = tmp_path / "book.csv"
    subset.to_csv(file, index=False, sep=delimiter, lineterminator="\n")
    for cells in ("fields", "plain"):
        expected = batch(cli, str(file), "--cells", cells)
        assert discalc.to_csv(subset, cells=cells, delimiter=delimiter) == expected


def shortest_texts(numbers):
    return pandas.Series(
        [discalc.number_text(v) if not math.isnan(v) else "" for v in numbers], index=numbers.index
    )


def test_typed_columns_give_the_same_csv_as_their_texts(cli, book, tmp_path):
    path, texts = book
    # The rows whose cells a typed column holds exactly: ISO dates, numbers in their shortest
    # text or empty, whole decimals.
    iso = r"\d{4}-\d{2}-\d{2}"
    keep = texts["today"].str.fullmatch(iso) & texts["maturity"].str.fullmatch(iso)
    keep &= texts["today"] != "2025-02-30"
    keep &= texts["decimals"].str.fullmatch(r"-?\d+")
    numbers = {}
    for name in ("discount", "yield"):
        numbers[name] = pandas.to_numeric(texts[name], errors="coerce")
        keep &= texts[name] == shortest_texts(numbers[name])
    subset = texts[keep].reset_index(drop=True)
    file = tmp_path / "typed.csv"
    subset.to_csv(file, index=False, lineterminator="\n")
    typed = subset.assign(
        today=pandas.to_datetime(subset["today"], format="%Y-%m-%d"),
        maturity=pandas.to_datetime(subset["maturity"], format="%Y-%m-%d").to_numpy(),
        discount=numbers["discount"][keep].to_numpy(),
        decimals=subset["decimals"].astype(numpy.int64),
    )
    typed["yield"] = numbers["yield"][keep].to_numpy()
    assert len(typed) > ROWS * 0.9
    assert typed["discount"].dtype == numpy.float64 and typed["maturity"].dtype.kind == "M"
    for cells in ("fields", "plain"):
        assert discalc.to_csv(typed, cells=cells) == batch(cli, str(file), "--cells", cells)


def assert_holds_the_plain_cells(frame, plain_csv):
    """`frame`'s values are the cells of discalc-cli's plain CSV `plain_csv`, column by column."""
    plain = pandas.read_csv(io.StringIO(plain_csv), dtype=str, keep_default_na=False)
    assert list(frame.columns) == list(discalc.FRAME_COLUMNS) == list(plain.columns[1:])
    assert len(frame) == len(plain)
    for name in frame.columns:
        got, cells = frame[name], plain[name]
        if got.dtype == numpy.float64:
            expected = numpy.array([float(cell) if cell else math.nan for cell in cells])
            numpy.testing.assert_array_equal(got.to_numpy(), expected, err_msg=name)
        elif got.dtype.kind == "M":
            shown = got.dt.strftime("%Y-%m-%d").fillna("")
            assert (shown.to_numpy() == cells.to_numpy()).all(), name
        elif got.dtype == numpy.int64:
            assert (got.astype(str).to_numpy() == cells.to_numpy()).all(), name
        else:
            assert (got.to_numpy() == cells.to_numpy()).all(), name


def test_frame_holds_the_plain_cells(cli, book):
    path, texts = book
    assert_holds_the_plain_cells(discalc.frame(texts), batch(cli, str(path), "--cells", "plain"))
