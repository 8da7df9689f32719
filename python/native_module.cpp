// The module's entry point: every operation of the package's private extension module.
#include "native.h"

PYBIND11_MODULE(_native, module) {
    module.doc() = "The vlxtools core for the package's modules; use vlxtools.apack, vlxtools.image and vlxtools.levels.";
    module.attr("version") = SUITE_VERSION;
    vlxpython::AddCodec(module);
    vlxpython::AddImage(module);
    vlxpython::AddLevels(module);
}
