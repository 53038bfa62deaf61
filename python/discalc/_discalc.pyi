# SPDX-License-Identifier: MIT
# The extension under the package discalc; the package's own functions are its interface.
from typing import Any, Callable, Dict, List, Sequence, Tuple, Union

CSV_HEADER: str
PLAIN_CSV_HEADER: str
FRAME_FLOATS: List[str]
FRAME_TEXTS: List[str]

def calculate(options: Sequence[Tuple[str, str]]) -> Dict[str, Any]: ...
def batch(
    options: Sequence[Tuple[str, str]],
    names: Sequence[str],
    columns: Sequence[Tuple[str, Any]],
    rows: int,
    output: int,
    text_of: Callable[[Any], str],
) -> Union[Dict[str, Any], str]: ...
def number_text(value: float) -> str: ...
def version() -> str: ...
