"""examples/make_game.py writes the bytes examples/demo.sh writes with the programs."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

from conftest import BIN, EXAMPLES, program, tree


def test_make_game_writes_the_files_of_the_demo(tmp_path: Path) -> None:
    program("lvlmerge")
    subprocess.run([str(EXAMPLES / "demo.sh"), str(BIN), str(tmp_path / "demo")], check=True, capture_output=True)
    done = subprocess.run([sys.executable, str(EXAMPLES / "make_game.py"), str(tmp_path / "script")],
                          cwd=tmp_path, capture_output=True, text=True, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    made = tree(tmp_path / "script")
    demo = tree(tmp_path / "demo")
    assert sorted(made) == ["DATA.VLX", "GAME.BIN", "HEAD.BIN", "levels/00000001.lev", "levels/00000002.lev",
                            "levels/00000003.lev", "levels/00000005.lev", "levels/00000006.lev", "levels/LEVELS.TSR"]
    assert {name: demo[name] for name in made} == made
