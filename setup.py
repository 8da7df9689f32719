"""The Python package vlxtools: the modules of python/vlxtools and the extension module
vlxtools._native, which the project's CMake build makes (-DSUITE_PYTHON=ON) for the interpreter
that runs this, so that the package has one build and one list of sources. Needs cmake, a C++20
compiler and pybind11 (Debian: python3-pybind11)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = Path(__file__).resolve().parent
(here / "build-pip").mkdir(exist_ok=True)
# The version is defined once, in CMakeLists.txt.
version = re.search(r"project\(vlxtools VERSION (\S+)", (here / "CMakeLists.txt").read_text()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "-S", str(here), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DSUITE_TESTS=OFF",
                        "-DSUITE_PYTHON=ON", f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vlxtools_python", "-j", jobs], check=True)
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(build / "python/vlxtools" / target.name, target)


setup(
    name="vlxtools",
    version=version,
    description="Images, level files and the level codec of the Tessarel data tools, byte for byte the tools' results",
    long_description="The vlxtools library for scripts: build and read VLX images, carve level packs, "
                     "join and read joined level files, and compress levels as apack does.",
    license="MIT",
    python_requires=">=3.9",
    packages=["vlxtools"],
    package_dir={"": "python"},
    package_data={"vlxtools": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("vlxtools._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Out of the way of the CMake build directories the README uses (build/).
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
    zip_safe=False,
)
