# SPDX-License-Identifier: MIT
# discalc.frame(): what its columns may hold, the rows that fail, the columns it refuses, and the
# result's types, index and order whatever the threads.
import datetime
import threading

import numpy
import pandas
import pytest

import discalc

BILL = {"today": "2025-01-01", "maturity": "2025-04-02"}


def one_row(**cells):
    return pandas.DataFrame({name: [value] for name, value in cells.items()})


def test_each_row_is_calculate_of_its_cells():
    # fmt: off
    rows = [
        dict(discount="5", reckoning="invested"),
        dict(discount="5", reckoning="face"),
        dict(yield_="20", mode="discount", reckoning="invested", basis="360"),
        dict(discount="5", yield_="20", mode="date", reckoning="face"),
        dict(discount="5", mode="none"),
        dict(discount="5", decimals="7"),
    ]
    # fmt: on
    # Every row gives every column: an empty cell is an empty text, as in a batch.
    defaults = {"discount": "", "yield": "", "mode": "yield", "reckoning": "invested",
                "basis": "365", "decimals": "3"}
    data = pandas.DataFrame(
        [{**BILL, **defaults, **{k.rstrip("_"): v for k, v in row.items()}} for row in rows])
    frame = discalc.frame(data)
    for (_, got), row in zip(frame.iterrows(), rows):
        result = discalc.calculate(**BILL, **row)
        assert got["mode"] == result.mode and got["reckoning"] == result.reckoning
        assert got["MaskEdit4"] == result.fields["MaskEdit4"]
        assert got["MaskEdit1"] == result.fields["MaskEdit1"]
        assert got["MaskEdit3"] == result.fields["MaskEdit3"]
        assert got["result"] == ("" if result.result is None else
                                 result.maturity.isoformat() if result.mode == "date" else
                                 result.result.strip())
        for name in ("price", "discount_rate", "money_market_yield", "bond_equivalent_yield",
                     "face_value_yield", "invested_yield", "days"):
            expected = getattr(result, name)
            assert (numpy.isnan(got[name]) if expected is None else got[name] == expected), name
        assert got["basis"] == result.basis
        assert got["error"] == "" and got["option"] == ""


def test_result_types_index_and_order():
    data = pandas.DataFrame({**{k: [v] * 3 for k, v in BILL.items()}, "discount": [1.0, 2.0, 3.0]},
                            index=["c", "a", "b"])
    frame = discalc.frame(data)
    assert list(frame.index) == ["c", "a", "b"]
    assert tuple(frame.columns) == discalc.FRAME_COLUMNS
    assert frame["today"].dtype.kind == "M" and frame["maturity"].dtype.kind == "M"
    assert frame["today"].iloc[0] == pandas.Timestamp("2025-01-01")
    for name in ("discount", "yield", "decimals", "days", "price", "rate"):
        assert frame[name].dtype == numpy.float64, name
    assert frame["basis"].dtype == numpy.int64
    assert frame["discount"].tolist() == [1.0, 2.0, 3.0]
    empty = discalc.frame(data.iloc[:0])
    assert len(empty) == 0 and (empty.dtypes == frame.dtypes).all()


def test_values_are_read_as_the_batch_reads_their_texts():
    texts = pandas.DataFrame({"today": ["2025-01-01", "2025-01-01", "", "2025-01-01"],
                              "maturity": ["2025-04-02", "2025-07-02", "2025-04-02", "2025-04-02"],
                              "discount": ["5", "0.30000000000000004", "5", ""],
                              "decimals": ["3", "2", "3", "3"]})
    values = pandas.DataFrame({
        "today": pandas.to_datetime(["2025-01-01", "2025-01-01", None, "2025-01-01"]),
        "maturity": pandas.Series([datetime.date(2025, 4, 2), pandas.Timestamp("2025-07-02"),
                                   numpy.datetime64("2025-04-02"), "2025-04-02"], dtype=object),
        "discount": [5.0, 0.1 + 0.2, 5, numpy.nan],
        "decimals": numpy.array([3, 2, 3, 3], dtype=numpy.int32),
    })
    assert discalc.to_csv(values) == discalc.to_csv(texts)
    # Objects: None, NaN, pd.NA and NaT are empty cells; numpy scalars their values' texts.
    objects = texts.astype(object)
    objects.loc[3, "discount"] = pandas.NA
    objects.loc[2, "today"] = pandas.NaT
    objects.loc[0, "discount"] = numpy.float64(5)
    assert discalc.to_csv(objects) == discalc.to_csv(texts)
    as_dict = {name: list(texts[name]) for name in texts.columns}
    assert discalc.to_csv(as_dict) == discalc.to_csv(texts)


def test_a_failing_row_carries_its_error():
    data = pandas.DataFrame({
        "today": ["2025-01-01", "2025-01-01", "2025-01-01", "2025-01-01"],
        "maturity": ["2025-04-02", "2025-01-01", "2025-04-02",
                     pandas.Timestamp("2025-04-02 10:30")],
        "discount": ["abc", "5", "5", "5"],
        "mode": ["yield", "yield", "fastest", "yield"],
    })
    frame = discalc.frame(data)
    assert frame["option"].tolist() == ["--discount", "--maturity", "--mode", "--maturity"]
    assert frame["error"].tolist()[:3] == [
        "'abc' is not a valid floating point value.",
        "Floating point division by zero.",
        "unknown mode 'fastest' (expected yield, discount, date or none)",
    ]
    # A time of day is no date: its text is typed into the field, which cannot read it.
    assert frame["error"].iloc[3] == discalc.frame(data.assign(
        maturity=data["maturity"].astype(str)))["error"].iloc[3]
    assert frame["error"].iloc[3].endswith("is not a valid date.")
    assert frame["yield"].isna().all() and frame["price"].isna().all()
    assert (frame["result"] == "").all()


def test_strict_fails_a_row_with_a_warning():
    data = one_row(**BILL, mode="discount", **{"yield": "-5"})
    assert discalc.frame(data)["warning"].iloc[0] == (
        "--discount: -1.262 is outside (0, 100); --yield: -5 is negative")
    strict = discalc.frame(data, strict=True)
    assert (strict["option"].iloc[0], strict["error"].iloc[0]) == (
        "--discount", "-1.262 is outside (0, 100)")


def test_options_stand_for_missing_columns():
    data = pandas.DataFrame({"discount": ["5", "6"], "reckoning": ["face", "invested"]})
    frame = discalc.frame(data, **BILL, decimals=1, mode="yield")
    assert frame["MaskEdit4"].tolist() == [
        discalc.calculate(**BILL, decimals=1, discount=d, reckoning=r).result
        for d, r in [("5", "face"), ("6", "invested")]]
    # A column's cell counts for its row alone over the option; an empty cell is an empty text.
    both = discalc.frame(data.assign(mode=["discount", ""]), **BILL, mode="date")
    assert both["mode"].iloc[0] == "discount"
    assert both["error"].iloc[1] == "unknown mode '' (expected yield, discount, date or none)"


# fmt: off
REFUSED = [
    ({"matruity": ["2025-04-02"]}, {}, None, "unknown column 'matruity' (expected today, maturity, discount, yield, decimals, mode, reckoning, basis, convention or rate)"),
    ({"mode": ["yield"], "--Mode": ["face"]}, {}, None, "the column 'mode' is named twice"),
    ({"discount": ["5"]}, {"basis": 300}, "--basis", "unknown basis '300' (expected 365 or 360)"),
    ({"discount": ["5"]}, {"jobs": 0}, "--jobs", None),
    ({"discount": ["5"]}, {"date_separator": "5"}, "--date-separator", None),
]
# fmt: on


@pytest.mark.parametrize("columns,options,option,message", REFUSED)
def test_refused_columns_and_options(columns, options, option, message):
    with pytest.raises(discalc.ConvertError) as caught:
        discalc.frame(pandas.DataFrame(columns), **options)
    assert caught.value.option == option
    if message is not None:
        assert caught.value.message == message
    with pytest.raises(TypeError):
        discalc.frame(pandas.DataFrame(columns), cells="plain")


def test_a_column_label_given_twice():
    data = pandas.DataFrame([["5", "6"]], columns=["discount", "discount"])
    with pytest.raises(discalc.ConvertError, match="the column 'discount' is named twice"):
        discalc.frame(data)


def test_threads_and_concurrent_calls_give_the_same_rows():
    days = numpy.arange(20_000) % 700 + 1
    data = pandas.DataFrame({
        "today": numpy.datetime64("2025-01-01") + numpy.zeros(len(days), "timedelta64[D]"),
        "maturity": numpy.datetime64("2025-01-01") + days.astype("timedelta64[D]"),
        "discount": (days % 97) / 7.0,
        "reckoning": numpy.where(days % 2 == 0, "face", "invested"),
    })
    alone = discalc.to_csv(data, jobs=1)
    assert discalc.to_csv(data, jobs=7) == alone
    results = [None] * 4
    def price(i):
        results[i] = discalc.to_csv(data, jobs=2)
    threads = [threading.Thread(target=price, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    # Meanwhile another call with settings of its own: they are one call's alone.
    dotted = discalc.frame(data.iloc[:5], date_format="dd/MM/yy", date_separator=".")
    for thread in threads:
        thread.join()
    assert results == [alone] * 4
    assert dotted["MaskEdit2"].iloc[0] == "01.01.25"


def test_market_quotes_in_columns():
    data = pandas.DataFrame({
        "convention": ["us-bill", "ca-bill", ""],
        "rate": [4.22, 3.2, numpy.nan],
        "today": ["2023-03-21", "2025-01-15", "2025-01-01"],
        "maturity": ["2023-04-18", "2025-02-12", "2025-04-02"],
        "discount": ["", "", "5"],
    })
    frame = discalc.frame(data)
    assert frame["convention"].tolist() == ["us-bill", "ca-bill", ""]
    assert frame["rate"].iloc[:2].tolist() == [4.22, 3.2] and numpy.isnan(frame["rate"].iloc[2])
    assert f"{frame['price'].iloc[0]:.6f}" == "99.671778"
    assert f"{frame['price'].iloc[1]:.5f}" == "99.75512"
    bill = discalc.calculate(convention="us-bill", rate=4.22, today="2023-03-21",
                             maturity="2023-04-18")
    assert frame["MaskEdit4"].iloc[0] == bill.result
    assert frame["MaskEdit4"].iloc[2] == "  21.110"
