// Images: build from (line, bytes) pairs or from a build list, read the directory, check.
#include "list_files.h"
#include "native.h"

namespace vlxpython {
namespace {

py::bytes BuildImage(py::iterable files) {
    NamedBuffers read = ReadPairs(files);
    std::vector<vlxcore::ListedFile> listed;
    listed.reserve(read.names.size());
    for (std::size_t i = 0; i < read.names.size(); ++i) listed.push_back({read.names[i], read.views[i]->Bytes()});
    return ToBytes(Take(WithoutGil([&] { return vlxcore::BuildImage(listed); })));
}

// The image vlxbuild writes when run in directory (b"": the current one) on the list at listPath,
// the lines of made (list line to bytes-like) taken from memory: (image, the lines not found).
py::tuple BuildImageList(py::bytes listPath, py::bytes directory, py::dict made) {
    std::vector<std::pair<std::string, std::unique_ptr<BufferView>>> madeFiles;
    for (auto [line, data] : made) madeFiles.emplace_back(FromText(line), std::make_unique<BufferView>(data));
    std::string path = listPath;
    std::string base = directory;
    vlxcore::BuiltImage built = Take(WithoutGil([&] {
        return vlxcapi::BuildImageFromListFile(path, base, [&](std::string_view line) -> std::optional<vlxcore::ByteView> {
            for (const auto& [madeLine, view] : madeFiles) {
                if (madeLine == line) return view->Bytes();
            }
            return std::nullopt;
        });
    }));
    py::list notFound;
    for (const std::string& line : built.notFound) notFound.append(ToText(line));
    return py::make_tuple(ToBytes(built.bytes), notFound);
}

// (magic, image length, entries): each entry (index, name, packed name, offset, stored size,
// length, ambiguous, overlaps, start of its bytes in data, their count).
py::tuple ReadImage(py::handle data, std::size_t offset) {
    BufferView input(data);
    vlxcore::Image image = Take(WithoutGil([&] { return vlxcore::ReadImage(input.Bytes(), offset); }));
    py::list entries;
    for (const vlxcore::ImageEntry& entry : image.entries) {
        vlxcore::ByteView bytes = image.Data(entry);
        std::size_t start = bytes.empty() ? offset : offset + static_cast<std::size_t>(bytes.data() - image.bytes.data());
        entries.append(py::make_tuple(entry.index, ToText(entry.name),
            py::bytes(reinterpret_cast<const char*>(entry.packedName.data()), entry.packedName.size()),
            entry.offset, entry.storedSize, entry.length, entry.ambiguous, entry.overlaps, start, bytes.size()));
    }
    return py::make_tuple(static_cast<int>(image.magic), image.imageLength, entries);
}

py::list CheckImage(py::handle data, std::size_t offset) {
    BufferView input(data);
    std::vector<vlxcore::Finding> findings = WithoutGil([&] { return vlxcore::CheckImage(input.Bytes(), offset); });
    py::list shaped;
    for (const vlxcore::Finding& finding : findings) {
        shaped.append(py::make_tuple(finding.severity == vlxcore::Severity::Warning, ToText(finding.text), finding.count));
    }
    return shaped;
}

}  // namespace

void AddImage(py::module_& module) {
    module.def("build_image", &BuildImage, py::arg("files"));
    module.def("build_image_list", &BuildImageList, py::arg("list_path"), py::arg("directory"), py::arg("files"));
    module.def("read_image", &ReadImage, py::arg("data"), py::arg("offset"));
    module.def("check_image", &CheckImage, py::arg("data"), py::arg("offset"));
}

}  // namespace vlxpython
