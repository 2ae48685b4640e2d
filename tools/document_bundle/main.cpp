// vornika_bundle_gen [--depfile FILE] FOLDER OUTPUT.cpp
//
// Compresses every file under FOLDER into the constant document table of the program, keyed
// by its path relative to FOLDER, and prints each document's size before and after. With
// --depfile it also writes the files and folders it read, so the build reruns it when a
// document changes, appears or goes away.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "documents/resource_bundle.hpp"
#include "support/result.hpp"
#include "tools/document_bundle/brotli_encode.hpp"
#include "tools/document_bundle/bundle_source.hpp"

namespace fs = std::filesystem;
using namespace vornika;
using namespace vornika::tools;

namespace {

struct Arguments {
    fs::path folder;
    fs::path output;
    std::optional<fs::path> depfile;
};

struct SourceFile {
    fs::path path;
    std::string key;
};

struct Inputs {
    std::vector<SourceFile> files;  // sorted by key
    std::vector<fs::path> folders;  // the folder and every folder below it
};

Result<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--depfile" && i + 1 < argc) {
            arguments.depfile = argv[++i];
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) {
        return Error{"usage: vornika_bundle_gen [--depfile FILE] FOLDER OUTPUT.cpp"};
    }
    arguments.folder = positional[0];
    arguments.output = positional[1];
    return arguments;
}

Result<Inputs> collectInputs(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return Error{"documents folder " + folder.string() +
                     " does not exist; build the interface first, it writes that folder"};
    }
    Inputs inputs;
    inputs.folders.push_back(folder);
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error)) {
            inputs.folders.push_back(it->path());
        } else if (it->is_regular_file(error)) {
            const std::string relative = it->path().lexically_relative(folder).generic_string();
            inputs.files.push_back({it->path(), formDocumentKey(relative)});
        }
    }
    if (error) return Error{"cannot read " + folder.string() + ": " + error.message()};
    if (inputs.files.empty()) return Error{"documents folder " + folder.string() + " is empty"};

    std::sort(inputs.files.begin(), inputs.files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    const auto clash =
        std::adjacent_find(inputs.files.begin(), inputs.files.end(),
                           [](const SourceFile& a, const SourceFile& b) { return a.key == b.key; });
    if (clash != inputs.files.end()) {
        return Error{clash->path.string() + " and " + std::next(clash)->path.string() +
                     " both give the key " + clash->key};
    }
    return inputs;
}

Result<std::vector<std::uint8_t>> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot open " + path.string()};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Error{"cannot read " + path.string()};
    return bytes;
}

// Written beside the target and renamed over it, so a failed run never leaves a partial
// file that the build would take as up to date.
Status writeFile(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return Error{"cannot write " + temporary.string()};
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) return Error{"cannot write " + path.string() + ": " + error.message()};
    return success();
}

std::string depfileName(const fs::path& path) {
    std::string out;
    for (const char c : fs::absolute(path).generic_string()) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

std::string renderDepfile(const fs::path& output, const Inputs& inputs) {
    std::string out = depfileName(output) + ":";
    for (const fs::path& folder : inputs.folders) out += " \\\n  " + depfileName(folder);
    for (const SourceFile& file : inputs.files) out += " \\\n  " + depfileName(file.path);
    return out + "\n";
}

Status generate(const Arguments& arguments) {
    Result<Inputs> inputs = collectInputs(arguments.folder);
    if (!inputs) return inputs.error();

    std::printf("Interface documents from %s:\n", arguments.folder.string().c_str());
    std::vector<CompressedDocument> documents;
    std::size_t totalUncompressed = 0;
    std::size_t totalCompressed = 0;
    for (const SourceFile& file : inputs->files) {
        Result<std::vector<std::uint8_t>> bytes = readFile(file.path);
        if (!bytes) return bytes.error();
        std::optional<std::vector<std::uint8_t>> compressed = compressBrotli(*bytes);
        if (!compressed) return Error{"cannot compress " + file.path.string()};
        std::printf("  %-36s %9zu bytes -> %8zu compressed\n", file.key.c_str(), bytes->size(),
                    compressed->size());
        totalUncompressed += bytes->size();
        totalCompressed += compressed->size();
        documents.push_back({file.key, bytes->size(), std::move(*compressed)});
    }
    std::printf("  %-36s %9zu bytes -> %8zu compressed\n",
                (std::to_string(documents.size()) + " documents in all").c_str(), totalUncompressed,
                totalCompressed);

    if (Status written =
            writeFile(arguments.output, renderBundleSource(documents, arguments.folder.string()));
        !written) {
        return written;
    }
    if (arguments.depfile)
        return writeFile(*arguments.depfile, renderDepfile(arguments.output, *inputs));
    return success();
}

}  // namespace

int main(int argc, char** argv) {
    Result<Arguments> arguments = parseArguments(argc, argv);
    const Status status = arguments ? generate(*arguments) : Status(arguments.error());
    if (!status) {
        std::fprintf(stderr, "vornika_bundle_gen: error: %s\n", status.error().message.c_str());
        return 1;
    }
    return 0;
}
