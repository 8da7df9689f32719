// The codec: compress, decompress and the worst-case size, with the GIL released while they work.
#include "native.h"

namespace vlxpython {
namespace {

py::bytes Compress(py::handle data, int level) {
    BufferView input(data);
    return ToBytes(Take(WithoutGil([&] { return vlxcore::Compress(input.Bytes(), level); })));
}

py::bytes Decompress(py::handle data, std::size_t maxLength) {
    BufferView input(data);
    return ToBytes(Take(WithoutGil([&] { return vlxcore::Decompress(input.Bytes(), maxLength); })));
}

}  // namespace

void AddCodec(py::module_& module) {
    module.def("compress", &Compress, py::arg("data"), py::arg("level"));
    module.def("decompress", &Decompress, py::arg("data"), py::arg("max_length"));
    module.def("compress_bound", &vlxcore::CompressBound, py::arg("size"));
    module.attr("MAX_COMPRESS_INPUT") = vlxcore::MaxCompressInput;
}

}  // namespace vlxpython
