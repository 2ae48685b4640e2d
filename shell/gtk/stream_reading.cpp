#include "shell/gtk/stream_reading.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace vornika::shell_gtk {
namespace {

struct Read {
    GInputStream* stream = nullptr;  // a reference of its own
    std::string data;
    std::size_t limit = 0;
    std::function<void(std::string)> done;
};

constexpr std::size_t kChunk = 64 * 1024;

void readNextChunk(std::unique_ptr<Read> read);

void onChunk(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Read> read(static_cast<Read*>(data));
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    gsize size = 0;
    const auto* chunk = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (size > 0)
        read->data.append(chunk, std::min<std::size_t>(size, read->limit - read->data.size()));
    if (bytes) g_bytes_unref(bytes);
    const bool failed = error != nullptr;
    if (error) g_error_free(error);
    if (failed || size == 0 || read->data.size() >= read->limit) {
        g_object_unref(read->stream);
        read->done(std::move(read->data));
        return;
    }
    readNextChunk(std::move(read));
}

// Each read asks for no more than the limit leaves room for.
void readNextChunk(std::unique_ptr<Read> read) {
    const std::size_t want = std::min(kChunk, read->limit - read->data.size());
    GInputStream* stream = read->stream;
    g_input_stream_read_bytes_async(stream, want, G_PRIORITY_DEFAULT, nullptr, onChunk,
                                    read.release());
}

}  // namespace

void readAtMost(GInputStream* stream, std::size_t limit, std::function<void(std::string)> done) {
    if (limit == 0) return done({});
    auto read = std::make_unique<Read>();
    read->stream = G_INPUT_STREAM(g_object_ref(stream));
    read->limit = limit;
    read->done = std::move(done);
    readNextChunk(std::move(read));
}

}  // namespace vornika::shell_gtk
