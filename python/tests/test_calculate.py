# SPDX-License-Identifier: MIT
# discalc.calculate(): the worked examples, the markets' published auctions, every kind of
# failure with its message and option, and the same texts as discalc-cli for the same options.
import datetime
import doctest
import inspect
import re
import subprocess
import sys

import pytest

import discalc
from conftest import write_user_registry

# "/" in a date format stands for the date separator.
DOTTED = {"date_format": "dd/MM/yy", "date_separator": "."}


# fmt: off
WORKED_EXAMPLES = [
    # today 01.01.25, maturity 02.04.25 (T = 91), three decimals
    ({"mode": "yield", "discount": "5", "reckoning": "face"}, "  20.055"),
    ({"mode": "yield", "discount": "5", "reckoning": "invested"}, "  21.110"),
    ({"mode": "discount", "yield_": "20", "reckoning": "face"}, "   4.986"),
    ({"mode": "discount", "yield_": "20", "reckoning": "invested"}, "   4.749"),
    ({"mode": "date", "discount": "5", "yield_": "20", "reckoning": "face"}, "02.04.25"),
    ({"mode": "date", "discount": "5", "yield_": "20", "reckoning": "invested"}, "07.04.25"),
]
# fmt: on


@pytest.mark.parametrize("options,text", WORKED_EXAMPLES)
def test_worked_examples(options, text):
    result = discalc.calculate(today="01.01.25", maturity="02.04.25", **DOTTED, **options)
    assert result.result == text
    assert str(result) == text
    if options["mode"] == "date":
        assert result.value == datetime.date(2025, 4, int(text[:2]))
        assert result.exact_days == pytest.approx(91.25 if options["reckoning"] == "face" else 96.0526315789)
    else:
        assert result.value == float(text)
        assert result.days == 91.0


def test_result_carries_the_fields_values_and_figures():
    result = discalc.calculate(today=datetime.date(2025, 1, 1), maturity="2025-04-02", discount=5)
    assert (result.mode, result.reckoning, result.basis) == ("yield", "invested", 365)
    assert (result.today, result.maturity) == (datetime.date(2025, 1, 1), datetime.date(2025, 4, 2))
    assert (result.discount, result.yield_, result.decimals, result.days) == (5.0, 21.11, 3, 91.0)
    # The figures of discalc-cli --format json, to the last digit.
    assert result.price == 95
    assert result.discount_rate == 19.78021978021978
    assert result.face_value_yield == 20.054945054945055
    assert result.invested_yield == 21.11046847888953
    assert result.fields == {
        "MaskEdit1": "5", "MaskEdit2": "01/01/25", "MaskEdit3": "04/02/25",
        "MaskEdit4": "  21.110", "Edit1": "3",
    }
    assert result.warnings == ()
    assert result.explain.startswith("Fields:\n  --today     '01/01/25'    today's date, 2025-01-01\n")


def test_yield_by_either_keyword():
    given = dict(today="2025-01-01", maturity="2025-04-02", mode="discount")
    assert discalc.calculate(yield_=20, **given).result == discalc.calculate(**{"yield": 20}, **given).result
    with pytest.raises(TypeError):
        discalc.calculate(yield_=20, **{"yield": 20}, **given)
    with pytest.raises(TypeError):
        discalc.calculate(discont=5)


def test_a_float_is_read_as_its_shortest_text():
    given = dict(today="2025-01-01", maturity="2025-04-02")
    for value, text in [(0.1 + 0.2, "0.30000000000000004"), (5.0, "5"), (0.0001, "1e-04"),
                        (1e22, "1e+22"), (-0.0, "-0")]:
        assert discalc.number_text(value) == text
        assert discalc.calculate(discount=value, **given).fields["MaskEdit1"] == text
    import numpy
    assert discalc.calculate(discount=numpy.float32(0.1), **given).fields["MaskEdit1"] == "0.1"
    assert discalc.calculate(discount=numpy.int64(7), **given).fields["MaskEdit1"] == "7"


# The markets' published examples, as tests/cli/markets_test.cpp has them: the price that the
# quoted rate gives, to the digits published.
# fmt: off
AUCTIONS = [
    ("us-bill", "4.22", "2023-03-21", "2023-04-18", "99.671778"),  # 4-week bill
    ("us-bill", "0.09", "2011-09-22", "2012-09-20", "99.909000"),  # 52-week bill
    ("cp", "5.4", "2025-01-01", "2025-03-02", "99.100000"),
    ("cd", "5", "2025-01-01", "2025-04-01", "98.765432"),
    ("euro-bill", "-0.6402", "2021-01-06", "2021-07-28", "100.36231"),
    ("uk-bill", "5.05", "2024-07-29", "2025-01-27", "97.544"),
    ("ca-bill", "3.200", "2025-01-15", "2025-02-12", "99.75512"),
]
# fmt: on


@pytest.mark.parametrize("convention,rate,today,maturity,published", AUCTIONS)
def test_published_auctions(convention, rate, today, maturity, published):
    result = discalc.calculate(convention=convention, rate=rate, today=today, maturity=maturity)
    decimals = len(published) - published.index(".") - 1
    assert f"{result.price:.{decimals}f}" == published
    assert f"{result.quoted_price:.{decimals}f}" == published
    assert (result.convention, result.rate) == (convention, float(rate))
    # The calculator's invested-funds yield is the yield of that price on 365 days.
    assert result.invested_yield == pytest.approx(result.yield_, abs=5e-4)


def test_treasury_investment_rate():
    bill = discalc.calculate(convention="us-bill", rate="4.220", today="2023-03-21",
                             maturity="2023-04-18")
    assert f"{bill.bond_equivalent_yield:.3f}" == "4.304"
    assert bill.bond_equivalent_long_form is False


# Every kind of failure: the option it came from, its class and the error box's text.
# fmt: off
FAILURES = [
    ({"today": "01.01.25", "discount": "5"}, "--today", "EConvertError", "'25/  /  ' is not a valid date."),
    ({"today": "2025-01-01", "maturity": "2025-02-30", "discount": "5"}, "--maturity", "EConvertError", "'2025-02-30' is not a valid date."),
    ({"decimals": "3 ", "discount": "5"}, "--decimals", "EConvertError", "'3 ' is not a valid integer value."),
    ({"discount": "abc"}, "--discount", "EConvertError", "'abc' is not a valid floating point value."),
    ({"discount": "5", "maturity": "2025-01-01"}, "--maturity", "EZeroDivide", "Floating point division by zero."),
    ({"discount": "0", "maturity": "2025-01-01", "reckoning": "face"}, "--maturity", "EInvalidOp", "Invalid floating point operation."),
    ({"discount": "1e400"}, "--discount", "EOverflow", "Floating point overflow."),
    ({"mode": "date", "discount": "5", "yield_": "0"}, "--yield", "EZeroDivide", "Floating point division by zero."),
    ({"mode": "discount", "yield_": "-5", "strict": True}, "--discount", "Warning", "-1.262 is outside (0, 100)"),
    ({"mode": "fastest"}, "--mode", "EConvertError", "unknown mode 'fastest' (expected yield, discount, date or none)"),
    ({"basis": 300}, "--basis", "EConvertError", "unknown basis '300' (expected 365 or 360)"),
    ({"rate": "4"}, None, "EConvertError", "option '--rate' needs a market's --convention (us-bill, cp, cd, euro-bill, uk-bill or ca-bill)"),
]
# fmt: on


@pytest.mark.parametrize("options,option,kind,message", FAILURES)
def test_failures(options, option, kind, message):
    options = {"today": "2025-01-01", "maturity": "2025-04-02", **options}
    with pytest.raises(discalc.ConvertError) as caught:
        discalc.calculate(**options)
    error = caught.value
    assert isinstance(error, ValueError)
    assert (error.option, error.kind, error.message) == (option, kind, message)
    assert str(error) == (f"{option}: {message}" if option else message)


def test_registry_failure_names_no_option(no_user_settings):
    write_user_registry(no_user_settings, '"sDecimal"=dword:00000001\n')
    with pytest.raises(discalc.ConvertError) as caught:
        discalc.calculate(today="2025-01-01", maturity="2025-04-02", discount="5")
    assert (caught.value.option, caught.value.kind) == (None, "ERegistryException")
    assert caught.value.message == "Invalid data type for 'sDecimal'"


def test_settings_are_read_at_every_call(no_user_settings):
    given = dict(today="2025-04-01", maturity="2025-07-01", discount="5")
    assert discalc.calculate(**given).fields["MaskEdit2"] == "04/01/25"
    write_user_registry(no_user_settings, '"sShortDate"="dd/MM/yy"\n"sDate"="."\n')
    assert discalc.calculate(**given).fields["MaskEdit2"] == "01.04.25"
    assert discalc.calculate(**given, date_separator="-").fields["MaskEdit2"] == "01-04-25"


def test_warnings_without_strict():
    result = discalc.calculate(today="2025-01-01", maturity="2025-04-02", mode="discount",
                               yield_="-5")
    assert result.warnings == ("--discount: -1.262 is outside (0, 100)", "--yield: -5 is negative")


# The same options through discalc-cli: the text it prints, its --explain, its error line.
# fmt: off
SAME_AS_CLI = [
    {"today": "2025-01-01", "maturity": "2025-04-02", "discount": "5"},
    {"today": "2025-01-01", "maturity": "2025-04-02", "discount": "5,5", "decimals": "7"},
    {"today": "2025-01-01", "maturity": "2025-04-02", "discount": "5.5", "decimal_separator": "."},
    {"today": "2025-01-01", "maturity": "2025-12-31", "yield_": "4.25", "mode": "discount", "basis": "360"},
    {"today": "2025-01-01", "discount": "3", "yield_": "7", "mode": "date", "reckoning": "face"},
    {"today": "31.12.25", "maturity": "2026-06-30", "discount": "12", "date_format": "dd.MM.yy", "date_separator": "."},
    {"today": "2024-02-29", "maturity": "2025-02-28", "discount": "99.9", "decimals": "18"},
    {"today": "2025-01-01", "maturity": "2025-04-02", "discount": "5", "mode": "none"},
    {"today": "2023-03-21", "maturity": "2023-04-18", "convention": "us-bill", "rate": "4.22"},
    {"today": "2025-01-01", "maturity": "2025-04-02", "discount": "x5"},
    {"today": "2025-01-01", "maturity": "2025-01-01", "discount": "5"},
]
# fmt: on


def cli_args(options):
    args = []
    for name, value in options.items():
        args += ["--" + name.rstrip("_").replace("_", "-"), str(value)]
    return args


@pytest.mark.parametrize("options", SAME_AS_CLI)
def test_same_as_discalc_cli(cli, options):
    plain = cli.run(*cli_args(options))
    try:
        result = discalc.calculate(**options)
    except discalc.ConvertError as error:
        assert plain.returncode == 1
        assert plain.stderr.decode() == f"discalc-cli: {error}\n"
        return
    assert plain.returncode == 0, plain.stderr
    if "convention" in options:
        # Under a market's convention each line names its number, the calculator's yield first.
        assert plain.stdout.decode().split("\n")[0].startswith(result.result + "  ")
    else:
        assert plain.stdout.decode() == (result.result + "\n" if result.result is not None else "")
    explained = cli.run(*cli_args(options), "--explain")
    assert explained.stdout.decode() == result.explain


def test_help_reads_like_the_manual():
    text = inspect.getdoc(discalc.calculate)
    for section in ("Synopsis:", "Options", "Returns:", "Raises:", "Examples:"):
        assert section in text
    # Every keyword the function takes is described.
    for name in inspect.signature(discalc.calculate).parameters:
        if name != "more":
            assert re.search(rf"^ +(\w+, )*{name}\b", text, re.M), name


def test_the_documentations_examples():
    failed, tried = doctest.testmod(discalc, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert tried > 0 and failed == 0


def test_import_loads_neither_pandas_nor_numpy():
    code = "import sys, discalc; print('pandas' in sys.modules, 'numpy' in sys.modules)"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout == "False False\n"
