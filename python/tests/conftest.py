# SPDX-License-Identifier: MIT
# The module's tests run in the C.UTF-8 locale without a user registry file, as discalc-cli (the
# program named by DISCALC_CLI) runs beside them; a test that needs settings of its own writes a
# user.reg into its own XDG_CONFIG_HOME.
import os
import subprocess
from pathlib import Path

import pytest


@pytest.fixture(autouse=True)
def no_user_settings(tmp_path, monkeypatch):
    config = tmp_path / "config"
    config.mkdir()
    monkeypatch.setenv("XDG_CONFIG_HOME", str(config))
    monkeypatch.setenv("LC_ALL", "C.UTF-8")
    return config


def write_user_registry(config: Path, values: str) -> None:
    """A user.reg holding `values` under the key of the regional settings."""
    folder = config / "discalc"
    folder.mkdir(exist_ok=True)
    (folder / "user.reg").write_text(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Control Panel\\International]\n" + values
    )


class Cli:
    """discalc-cli, run in the tests' environment."""

    def __init__(self, program: str) -> None:
        self.program = program

    def run(self, *args: str, stdin: bytes = b"") -> subprocess.CompletedProcess:
        return subprocess.run(
            [self.program, *args], input=stdin, capture_output=True, env=os.environ.copy()
        )


@pytest.fixture
def cli() -> Cli:
    program = os.environ.get("DISCALC_CLI")
    if not program:
        pytest.fail("DISCALC_CLI names no discalc-cli to compare with")
    return Cli(program)
