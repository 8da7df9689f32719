"""`pip install .` from the tree into a virtual environment of Debian's Python, offline: the form the
README gives (``/usr/bin/python3 -m venv --system-site-packages``, ``pip install --no-build-isolation``),
from a copy of the tracked files, and the installed package works from the environment."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import SOURCE

PYTHON = Path("/usr/bin/python3")


def _missing() -> str | None:
    if not PYTHON.is_file():
        return f"no {PYTHON}"
    probe = subprocess.run([str(PYTHON), "-c", "import venv, ensurepip, pybind11, setuptools, wheel"], capture_output=True, text=True)
    if probe.returncode != 0:
        return f"{PYTHON} lacks venv, ensurepip, pybind11, setuptools or wheel: {probe.stderr.strip().splitlines()[-1]}"
    if shutil.which("cmake") is None:
        return "no cmake on PATH"
    return None


def _copy_tracked(target: Path) -> None:
    listed = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        shutil.copytree(SOURCE, target, ignore=shutil.ignore_patterns("build*", ".git"))
        return
    for name in listed.stdout.decode().split("\0"):
        if name and (SOURCE / name).is_file():
            (target / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(SOURCE / name, target / name)


def test_pip_install_into_a_virtual_environment(tmp_path: Path) -> None:
    reason = _missing()
    if reason:
        pytest.skip(reason)
    tree = tmp_path / "tree"
    _copy_tracked(tree)
    # Nothing of the build tree's package may reach the environment: only what pip installed.
    env = {name: value for name, value in os.environ.items() if name != "PYTHONPATH"}
    venv = tmp_path / "v"
    subprocess.run([str(PYTHON), "-m", "venv", "--system-site-packages", str(venv)], check=True)
    install = subprocess.run([str(venv / "bin/pip"), "install", "--no-build-isolation", "--no-index", "."],
                             cwd=tree, capture_output=True, text=True, env=env)
    assert install.returncode == 0, install.stdout[-3000:] + install.stderr[-3000:]
    script = ("import pathlib, vlxtools\n"
              "from vlxtools import apack\n"
              "data = b'#####\\r\\n#@$.#\\r\\n#####\\r\\n' * 9\n"
              "assert apack.decompress(apack.compress(data, 9)) == data\n"
              "package = pathlib.Path(vlxtools.__file__).parent\n"
              "assert (package / 'py.typed').is_file() and (package / '_native.pyi').is_file()\n"
              "print(package)\n")
    # Run from elsewhere than the tree, so that the import can only find the installed package.
    done = subprocess.run([str(venv / "bin/python"), "-c", script], cwd=tmp_path, capture_output=True, text=True, env=env)
    assert done.returncode == 0, done.stderr
    assert Path(done.stdout.strip()).is_relative_to(venv)
