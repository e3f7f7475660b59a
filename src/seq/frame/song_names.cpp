#include "seq/frame/song_names.h"

namespace seq::frame {
namespace {

// Offset of the last path component.
std::size_t last_component(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string with_song_extension(std::string_view name) {
    std::string out(name);
    if (name.substr(last_component(name)).find('.') == std::string_view::npos) out += SONG_EXTENSION;
    return out;
}

std::string rescue_name(std::string_view song_path) {
    const std::size_t base = last_component(song_path);
    std::string_view stem = song_path;
    const auto dot = song_path.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot != std::string_view::npos && dot > base) stem = song_path.substr(0, dot);
    return std::string(stem) + ".rescue" + std::string(SONG_EXTENSION);
}

}  // namespace seq::frame
