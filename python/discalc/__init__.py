# SPDX-License-Identifier: MIT
"""discalc: the calculator for short-term discount securities, for Python and pandas.

The same exact arithmetic as the window discalc and the command discalc-cli (the x87 80-bit
extended format, one checked operation at a time), and the same texts, digit for digit:

    >>> import discalc
    >>> discalc.calculate(today="2025-01-01", maturity="2025-04-02", discount=5).result
    '  21.110'

calculate()  one calculation, the options of discalc-cli as keyword arguments
frame()      a pandas DataFrame of rows in, a DataFrame of results out (discalc-cli --batch)
to_csv()     the same rows written as discalc-cli --batch writes them, byte for byte
discalc.dask.frame()  frame() over a Dask DataFrame, partition by partition

Failures raise ConvertError (a ValueError) with the program's own message and the option it
concerns; frame() and to_csv() never raise for a row: a failed row carries its error.

The regional settings (date format, date separator, decimal separator) are the user's, read at
every call as discalc-cli reads them: from the locale (LC_ALL, LC_TIME, LC_NUMERIC, LANG) and the
user registry file $XDG_CONFIG_HOME/discalc/user.reg; the keyword arguments date_format,
date_separator and decimal_separator override them for one call.
"""

from __future__ import annotations

import datetime as _datetime
import math as _math
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Mapping, Optional, Tuple, Union

from . import _discalc

if TYPE_CHECKING:  # pandas is imported when a frame is first asked for, not with the package
    import pandas

__all__ = [
    "ConvertError",
    "Result",
    "calculate",
    "frame",
    "to_csv",
    "number_text",
    "FRAME_COLUMNS",
    "__version__",
]

__version__: str = _discalc.version()

#: The columns of frame()'s result, in order: discalc-cli's plain CSV cells without "row".
FRAME_COLUMNS: Tuple[str, ...] = tuple(_discalc.PLAIN_CSV_HEADER.split(",")[1:])

# The options that a call takes as keyword arguments, and their names on the command line.
_OPTIONS = {
    "today": "--today",
    "maturity": "--maturity",
    "discount": "--discount",
    "yield": "--yield",
    "yield_": "--yield",
    "decimals": "--decimals",
    "mode": "--mode",
    "reckoning": "--reckoning",
    "basis": "--basis",
    "convention": "--convention",
    "rate": "--rate",
    "date_format": "--date-format",
    "date_separator": "--date-separator",
    "decimal_separator": "--decimal-separator",
}


class ConvertError(ValueError):
    """A calculation that failed, or an option or column that discalc refuses.

    Attributes:
        option:  the option the failure came from, as discalc-cli names it ("--maturity"), or
                 None where no one option is to blame (options that do not go together, a
                 failed read of the registry value).
        kind:    the failure's class as the program names it: "EConvertError" (a text that does
                 not convert), "EZeroDivide", "EInvalidOp", "EOverflow" (arithmetic faults),
                 "ERegistryException", or "Warning" (strict=True).
        message: the program's message, exactly as its error box shows it:
                 "'25/  /  ' is not a valid date."

    str() of the error is "option: message", the line discalc-cli writes after "discalc-cli: ".
    """

    def __init__(self, option: Optional[str], kind: str, message: str) -> None:
        self.option = option or None
        self.kind = kind
        self.message = message
        super().__init__(f"{self.option}: {message}" if self.option else message)

    def __reduce__(self):  # picklable, so that a Dask worker's failure reaches the client
        return (type(self), (self.option, self.kind, self.message))


@dataclass(frozen=True)
class Result:
    """One calculation: the text written, the values the fields show and the figures.

    result      the text of the field that the mode wrote, as the window shows it ("  21.110",
                "02.04.25"); None for mode "none"
    value       that result's value: a float, or a datetime.date in the date mode
    mode, reckoning, basis   as the calculation ran
    today, maturity          the dates the fields show (datetime.date), or None
    discount, yield_, decimals   the numbers the fields show, or None
    days        maturity - today; exact_days the date mode's term before the field took the day
    price, discount_rate, money_market_yield, bond_equivalent_yield, face_value_yield,
    invested_yield
                the comparison figures of discalc-cli --explain, in double arithmetic beside the
                exact result (None where they have no meaning)
    convention, rate, quoted_price   a market's quote (convention= and rate=), or None
    fields      the five field texts as the run left them, by the window's names
                (MaskEdit1 discount, MaskEdit2 today, MaskEdit3 maturity, MaskEdit4 yield,
                Edit1 decimals)
    warnings    what is odd about the run, as discalc-cli warns: ("--yield: -21.11 is negative",)
    explain     the text of discalc-cli --explain
    """

    result: Optional[str]
    value: Union[float, _datetime.date, None]
    mode: str
    reckoning: str
    basis: int
    today: Optional[_datetime.date]
    maturity: Optional[_datetime.date]
    discount: Optional[float]
    yield_: Optional[float]
    decimals: Optional[int]
    days: Optional[float]
    exact_days: Optional[float]
    price: Optional[float]
    discount_rate: Optional[float]
    money_market_yield: Optional[float]
    bond_equivalent_yield: Optional[float]
    face_value_yield: Optional[float]
    invested_yield: Optional[float]
    bond_equivalent_year: Optional[int]
    bond_equivalent_long_form: Optional[bool]
    convention: Optional[str]
    rate: Optional[float]
    quoted_price: Optional[float]
    fields: Mapping[str, str] = field(repr=False)
    warnings: Tuple[str, ...] = ()
    explain: str = field(default="", repr=False)

    def __str__(self) -> str:
        return self.result if self.result is not None else ""


# The values of a run that a Result carries by the same names, and its comparison figures.
_RUN_VALUES = ("result", "value", "mode", "reckoning", "basis", "today", "maturity", "discount",
               "decimals", "days", "exact_days")
_FIGURES = ("price", "discount_rate", "money_market_yield", "bond_equivalent_yield",
            "face_value_yield", "invested_yield", "bond_equivalent_year",
            "bond_equivalent_long_form")


def number_text(value: float) -> str:
    """The shortest text that reads back as `value`: the text a float is given as.

    >>> number_text(21.11), number_text(95.0), number_text(0.0001)
    ('21.11', '95', '1e-04')

    A float handed to calculate(), frame() or to_csv() is read as this text, as discalc-cli reads
    the same text on its command line or in a cell ("" for NaN).
    """
    return _discalc.number_text(float(value))


def _text_of(value: Any) -> str:
    """The text of one value where discalc takes a text: a cell or an option."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return str(value)
    type_name = type(value).__module__
    if type_name.startswith("numpy"):
        import numpy

        if isinstance(value, numpy.datetime64):
            if numpy.isnat(value):
                return ""
            day = value.astype("datetime64[D]")
            return str(day) if day == value else str(value).replace("T", " ")
        if isinstance(value, numpy.floating) and value.dtype != numpy.float64:
            return "" if numpy.isnan(value) else str(value)  # its own shortest text
        if isinstance(value, numpy.bool_):
            return str(bool(value))
        if isinstance(value, numpy.integer):
            return str(int(value))
    if isinstance(value, float):
        return "" if _math.isnan(value) else _discalc.number_text(value)
    if isinstance(value, int):
        return str(value)
    if isinstance(value, _datetime.datetime):
        if type(value).__name__ == "NaTType":
            return ""
        if value.time() == _datetime.time() and value.tzinfo is None:
            return value.date().isoformat()
        return value.isoformat(" ")  # a time of day: refused as a date, with its text
    if isinstance(value, _datetime.date):
        return value.isoformat()
    if type_name.startswith("pandas") and type(value).__name__ in ("NAType", "NaTType"):
        return ""
    return str(value)


def _option_pairs(options: Mapping[str, Any], strict: bool) -> list:
    pairs = []
    for name, value in options.items():
        if name not in _OPTIONS:
            raise TypeError(f"unexpected keyword argument {name!r}")
        if value is None:
            continue
        pairs.append((_OPTIONS[name], _text_of(value)))
    if strict:
        pairs.append(("--strict", ""))
    return pairs


def _raise_refused(answer: Mapping[str, Any]) -> None:
    if answer.get("refused"):
        raise ConvertError(answer["option"], "EConvertError", answer["message"])


def calculate(
    *,
    today: Any = None,
    maturity: Any = None,
    discount: Any = None,
    decimals: Any = None,
    mode: Optional[str] = None,
    reckoning: Optional[str] = None,
    basis: Any = None,
    convention: Optional[str] = None,
    rate: Any = None,
    date_format: Optional[str] = None,
    date_separator: Optional[str] = None,
    decimal_separator: Optional[str] = None,
    strict: bool = False,
    yield_: Any = None,
    **more: Any,
) -> Result:
    """Run the Calculate command once, as discalc-cli does with the same options.

    Synopsis:
        calculate(today=..., maturity=..., discount=..., yield_=..., decimals="3",
                  mode="yield", reckoning="invested", basis=365,
                  convention=None, rate=None,
                  date_format=None, date_separator=None, decimal_separator=None,
                  strict=False) -> Result

    The fields start as the window has them after its first activation (today and tomorrow in
    the date fields, three decimal places, the yield wanted, on the money invested); each given
    option is typed into its field, and the mode's field gets the result.

    Options (each a text as the field takes it; a float is read as its shortest decimal text,
    number_text(); an int as its digits; a datetime.date, a pandas Timestamp or a
    numpy.datetime64 as its ISO date; None leaves the option out):
        today       today's date, in the short date format in force or as an ISO date
                    ("2025-01-01", whose year must lie in the current century); default: today
        maturity    the maturity date, as today; default: tomorrow
        discount    the discount, in percent of face value
        yield_      the annual yield, in percent per year (also given as **{"yield": ...})
        decimals    the number of decimal places of a number result (default "3")
        mode        what to compute: "yield", "discount", "date" or "none" (default "yield")
        reckoning   "invested" (the yield on the funds invested, the price 100 - D) or "face"
                    (the yield on the face value, the discount spread over the year);
                    default "invested"
        basis       the year of the face-value and invested-funds comparison figures: 365 or
                    360 (default 365, the calculator's own)
        convention  the market whose quote `rate` gives: "us-bill", "cp", "cd", "euro-bill",
                    "uk-bill", "ca-bill", or "calculator" (the discount and yield as given)
        rate        the quoted rate, percent a year; the discount 100 - P goes into the
                    discount field and the yield mode computes the yield from it
        date_format, date_separator, decimal_separator
                    the regional settings for this call, as the user registry file's values
                    would set them ("dd.MM.yy", ".", ",")
        strict      the warnings (a maturity not after today, a discount outside (0, 100), a
                    negative yield, decimals outside 0..18) are errors

    Returns:
        a Result: the text written (result), its value, the values the fields show, the days,
        the comparison figures of discalc-cli --explain and the explanation's text (explain).

    Raises:
        ConvertError, a ValueError: the calculation failed, with the program's message and the
        option it came from, as discalc-cli writes it:
            --today: '25/  /  ' is not a valid date.
            --maturity: Floating point division by zero.
        or an option is refused ("unknown mode 'x' (expected yield, discount, date or none)"),
        or options do not go together ("option '--rate' needs a market's --convention ...").
        TypeError for a keyword that is no option.

    Examples:
        >>> r = calculate(today="2025-01-01", maturity="2025-04-02", discount=5)
        >>> r.result, r.value, r.days
        ('  21.110', 21.11, 91.0)
        >>> calculate(today="2025-01-01", maturity="2025-04-02", discount="5",
        ...           reckoning="face").result
        '  20.055'
        >>> calculate(today="2025-01-01", maturity="2025-04-02", yield_=20,
        ...           mode="discount").result
        '   4.749'
    """
    options = {
        "today": today,
        "maturity": maturity,
        "discount": discount,
        "yield": yield_,
        "decimals": decimals,
        "mode": mode,
        "reckoning": reckoning,
        "basis": basis,
        "convention": convention,
        "rate": rate,
        "date_format": date_format,
        "date_separator": date_separator,
        "decimal_separator": decimal_separator,
    }
    for name, value in more.items():
        if name != "yield":
            raise TypeError(f"calculate() got an unexpected keyword argument {name!r}")
        if yield_ is not None:
            raise TypeError("calculate() got both yield and yield_")
        options["yield"] = value
    run = _discalc.calculate(_option_pairs(options, strict))
    _raise_refused(run)
    if run["failed"]:
        raise ConvertError(run["option"], run["kind"], run["message"])
    figures = run["figures"] or {}
    quoted = run["quoted"] or {}
    return Result(
        **{name: run[name] for name in _RUN_VALUES},
        yield_=run["yield"],
        **{name: figures.get(name) for name in _FIGURES},
        convention=quoted.get("convention"),
        rate=quoted.get("rate"),
        quoted_price=quoted.get("price"),
        fields=dict(run["fields"]),
        warnings=tuple(f"{option}: {message}" for option, message in run["warnings"]),
        explain=run["explain"],
    )


# ---- Frames ----

# The frame's dates are pandas' datetime64: in seconds from pandas 2 on, in nanoseconds before,
# whose range ends on 2262-04-11 (a date mode's maturity beyond it is NaT there, its ISO date
# kept in the result column).
_NS_DAYS = 106_750  # days from 1970-01-01 that datetime64[ns] holds either way


def _input_columns(data: Any):
    """The batch's columns of `data` as the extension takes them, and the number of rows."""
    import numpy
    import pandas

    if not isinstance(data, pandas.DataFrame):
        data = pandas.DataFrame(data)
    names, columns = [], []
    repeated = data.columns[data.columns.duplicated()]
    if len(repeated) > 0:
        raise ConvertError(None, "EConvertError", f"the column '{repeated[0]}' is named twice")
    for name in data.columns:
        if not isinstance(name, str):
            raise ConvertError(None, "EConvertError", f"the column name {name!r} is not a text")
        series = data[name]
        dtype = series.dtype
        if pandas.api.types.is_float_dtype(dtype) and dtype == numpy.float64:
            columns.append(("float", series.to_numpy(dtype=numpy.float64)))
        elif (
            pandas.api.types.is_integer_dtype(dtype)
            and isinstance(dtype, numpy.dtype)
            and dtype.itemsize <= 8
            and dtype != numpy.uint64
        ):
            columns.append(("int", series.to_numpy(dtype=numpy.int64)))
        elif isinstance(dtype, numpy.dtype) and dtype.kind == "M":
            values = series.to_numpy()
            days = values.astype("datetime64[D]")
            if (days == values).sum() + numpy.isnat(values).sum() == len(values):
                columns.append(("date", days.view(numpy.int64)))
            else:  # a time of day: read as its text, which a date field refuses
                columns.append(("object", series.astype(object).to_numpy()))
        else:
            columns.append(("object", series.astype(object).to_numpy()))
        names.append(name)
    return data, names, columns


def _frame_dates(days):
    import numpy
    import pandas

    not_a_date = numpy.iinfo(numpy.int64).min
    if int(pandas.__version__.split(".")[0]) >= 2:
        return days.view("datetime64[D]").astype("datetime64[s]")
    days = numpy.where((days >= -_NS_DAYS) & (days <= _NS_DAYS), days, not_a_date)
    return days.view("datetime64[D]").astype("datetime64[ns]")


def _batch_options(options: Mapping[str, Any], jobs: Optional[int], strict: bool) -> list:
    pairs = _option_pairs(options, strict)
    if jobs is not None:
        pairs.append(("--jobs", str(int(jobs))))
    return pairs


def frame(
    data: Any, *, jobs: Optional[int] = None, strict: bool = False, **options: Any
) -> "pandas.DataFrame":
    """Calculate every row of a DataFrame, as discalc-cli --batch calculates a CSV file's rows.

    frame(df, jobs=None, strict=False, **options) -> DataFrame

    `data` is a pandas DataFrame (or what pandas.DataFrame() takes, a dict of columns) whose
    columns are named after the options a batch takes as columns: today, maturity, discount,
    yield, decimals, mode, reckoning, basis, convention, rate (in any case, with or without a
    leading "--"). A cell sets its option for its row as a batch's cell would; a column that the
    frame leaves out takes the keyword option of that name (calculate()'s), or its default.
    Another column's name is refused (ConvertError), so that a misspelt column is not taken for a
    missing one; select the columns first (df[["today", "maturity", "discount"]]).

    Cells are texts as the fields take them, or values read as discalc-cli would read their
    texts: a float (a float64 column) as its shortest decimal text (number_text()), an integer
    as its digits, a date (a datetime64 column, datetime.date, Timestamp) as its ISO date;
    NaN, None, NaT and pd.NA are empty cells. A datetime with a time of day is its text, which
    the date field refuses.

    Returns a DataFrame with the index of `data` and the columns FRAME_COLUMNS, discalc-cli's
    plain CSV cells: today, maturity (dates, datetime64), discount, yield, decimals (float64, NaN
    where the field does not convert), mode, reckoning (texts), result (the result without its
    padding, a date result as its ISO date), days, basis (int64), the comparison figures price,
    discount_rate, money_market_yield, bond_equivalent_yield, face_value_yield, invested_yield
    (float64, NaN without meaning), convention, rate, warning, option, error (texts, "" for
    none), and the five field texts MaskEdit2, MaskEdit3, MaskEdit1, MaskEdit4, Edit1 as the
    window shows them. A row that fails never raises: its "option" and "error" say why, its
    numbers are NaN. With strict=True a row's warning fails it.

    The rows run on `jobs` threads (default: one per core the process may run on), without the
    interpreter's lock; the settings, the clock and the default dates are read once for the
    call. to_csv() writes the same rows as discalc-cli --batch writes them.

    >>> import pandas as pd
    >>> rows = pd.DataFrame({"today": ["2025-01-01"] * 2, "maturity": ["2025-04-02"] * 2,
    ...                      "discount": [5.0, 5.0], "reckoning": ["invested", "face"]})
    >>> frame(rows)["yield"].tolist()
    [21.11, 20.055]
    """
    import pandas

    data, names, columns = _input_columns(data)
    answer = _discalc.batch(
        _batch_options(options, jobs, strict), names, columns, len(data), 0, _text_of
    )
    _raise_refused(answer)
    out = {}
    for name in FRAME_COLUMNS:
        out[name] = _frame_dates(answer[name]) if name in ("today", "maturity") else answer[name]
    # The arrays as they are: copying them into blocks of one dtype would take longer than the
    # rows did.
    result = pandas.DataFrame(out, columns=list(FRAME_COLUMNS), copy=False)
    result.index = data.index
    return result


def to_csv(
    data: Any,
    path_or_buf: Any = None,
    *,
    cells: str = "fields",
    delimiter: str = ",",
    jobs: Optional[int] = None,
    strict: bool = False,
    **options: Any,
) -> Optional[str]:
    """The rows of frame() as discalc-cli --batch writes them: a header and a row each.

    to_csv(df, path_or_buf=None, cells="fields", delimiter=",", jobs=None, strict=False,
           **options)

    Byte for byte the output of `discalc-cli --batch FILE [--cells plain] [options]` on a file
    of the same cells, rows numbered from 1: cells="fields" writes the field texts as the window
    shows them (discalc-cli's default), cells="plain" the values without padding and ISO dates.
    delimiter=";" or "\t" (or "tab") writes the cells as a file of that delimiter gives them,
    the numbers then with the decimal separator in force, as the spreadsheets of the regions that
    use those delimiters write them.
    Returns the text, or writes it to `path_or_buf` (a path, or a file opened for text) and
    returns None. frame() gives what `data` may hold and the options.
    """
    if cells not in ("fields", "plain"):
        raise ConvertError(
            "--cells", "EConvertError", f"unknown cells '{cells}' (expected fields or plain)"
        )
    data, names, columns = _input_columns(data)
    text = _discalc.batch(
        _batch_options(options, jobs, strict) + [("--delimiter", delimiter)],
        names,
        columns,
        len(data),
        1 if cells == "fields" else 2,
        _text_of,
    )
    if isinstance(text, dict):
        _raise_refused(text)
    if path_or_buf is None:
        return text
    if hasattr(path_or_buf, "write"):
        path_or_buf.write(text)
        return None
    with open(path_or_buf, "w", encoding="utf-8", errors="surrogateescape", newline="") as file:
        file.write(text)
    return None


def __getattr__(name: str) -> Any:
    # discalc.dask imports Dask only when it is asked for.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'discalc' has no attribute {name!r}")
