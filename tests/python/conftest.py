"""What the package's tests share: where the programs and the sources are, running a program in a
scratch directory, and the example data."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(os.environ.get("VLXTOOLS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE / "examples"
BIN = Path(os.environ["VLXTOOLS_BIN_DIR"]) if "VLXTOOLS_BIN_DIR" in os.environ else None


def program(name: str) -> Path:
    """A program of this build; the test skips, with the reason, when there is none."""
    if BIN is None or not (BIN / name).is_file():
        pytest.skip(f"no program {name}: VLXTOOLS_BIN_DIR names no build's bin/ (ctest sets it)")
    return BIN / name


def run(name: str, *args: str, cwd: Path, status: int = 0, stdin: bytes | None = None) -> bytes:
    """Runs a program of this build in cwd and gives its standard output; fails on another status."""
    done = subprocess.run([str(program(name)), *args], cwd=cwd, input=stdin, capture_output=True)
    assert done.returncode == status, f"{name} {' '.join(args)}: status {done.returncode}\n{done.stdout!r}\n{done.stderr!r}"
    return done.stdout


def tree(top: Path) -> dict[str, bytes]:
    """Every file below top, by its path from top."""
    return {str(path.relative_to(top)): path.read_bytes() for path in sorted(top.rglob("*")) if path.is_file()}


def make_pack(count: int, seed: int) -> bytes:
    """A level pack of the bench's generator: titles of both kinds, comments, trailing spaces, and one
    level in 250 too big to keep."""
    return subprocess.run([sys.executable, str(SOURCE / "bench/compare/makepack.py"), str(count), str(seed)],
                          check=True, capture_output=True).stdout


@pytest.fixture
def scratch(tmp_path: Path) -> Path:
    return tmp_path


@pytest.fixture(scope="session")
def example_levels(tmp_path_factory: pytest.TempPathFactory) -> dict[str, bytes]:
    """The level files lvlcarve writes for the example pack, by name."""
    work = tmp_path_factory.mktemp("example-levels")
    run("lvlcarve", str(EXAMPLES / "levels.txt"), cwd=work)
    return tree(work)


def copy_examples(target: Path) -> Path:
    shutil.copytree(EXAMPLES / "data", target, dirs_exist_ok=True)
    return target
