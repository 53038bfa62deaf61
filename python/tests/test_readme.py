# SPDX-License-Identifier: MIT
# The README's Python examples, run as written: each ```python block as a program of its own, in
# a folder of its own, printing what the ```text block after it shows.
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

README = Path(os.environ.get("DISCALC_README", Path(__file__).parents[2] / "README.md"))
BLOCK = re.compile(r"```python\n(.*?)```\n\n```text\n(.*?)```", re.S)
EXAMPLES = BLOCK.findall(README.read_text())


def test_the_readme_has_a_pandas_and_a_dask_example():
    assert len(EXAMPLES) >= 2
    assert any("discalc.frame(" in code for code, _ in EXAMPLES)
    assert any("discalc.dask.frame(" in code for code, _ in EXAMPLES)


@pytest.mark.parametrize("code,shown", EXAMPLES, ids=lambda text: text.split("\n")[0][:30])
def test_example_prints_what_the_readme_shows(code, shown, tmp_path):
    program = tmp_path / "example.py"
    program.write_text(code)
    run = subprocess.run([sys.executable, str(program)], cwd=tmp_path, capture_output=True,
                         text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout == shown
