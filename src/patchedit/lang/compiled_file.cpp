/*
 * Stores a Description as a compact binary file and reads it back, with the list of source files
 * it was built from. The bytes run from magic and version through sources, arena use, editor,
 * pages, boxes, elements, nodes, item lists and lists to a closing checksum. Fields carry no tags,
 * so encode_compiled and decode_compiled, like write_element and read_element, must keep exactly
 * the same order and widths. Decoding builds a separate Description and hands it over only when
 * the bytes parse completely and check_description accepts the result. compiled_path chooses where
 * such a file lives, and sources_fresh tells whether the recorded sources still match.
 */
#include "patchedit/lang/compiled_file.h"

#include <cstring>
#include <filesystem>

#include "patchedit/lang/check.h"
#include "platform/files/file_stamp.h"
#include "platform/files/whole_file.h"

namespace patchedit::lang {

namespace {

// Exactly eight characters without a terminating zero, so sizeof MAGIC is the number of bytes
// written and compared.
constexpr char MAGIC[8] = {'K', 'O', 'L', 'M', 'K', 'P', 'E', '\x1A'};

// Mixes in each byte by xor and then multiplies, wrapping modulo 2^64. The constants and the order
// are part of the file format and of the cache file names, so changing them orphans existing
// files.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Appends fixed-width integers low byte first, whatever the machine's own byte order: u16 of
// 0x1234 writes 0x34, then 0x12. Wider types are built from narrower ones, and Reader mirrors
// this.
class Writer {
public:
    std::vector<std::uint8_t> out;
    void u8(unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void i16(Value v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void i32(Index v) { u32(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v) { u32(static_cast<std::uint32_t>(v)); u32(static_cast<std::uint32_t>(v >> 32)); }
    // Length, the bytes and a terminating zero (checked on load).
    void str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        u8(0);
    }
    // The leading flag keeps a missing string apart from an empty one: missing is a single 0 byte,
    // empty is 1 followed by an empty string.
    void opt(const std::optional<std::string>& s) {
        u8(s ? 1 : 0);
        if (s) str(*s);
    }
    void indexes(const std::vector<Index>& v) {
        u32(static_cast<std::uint32_t>(v.size()));
        for (Index i : v) i32(i);
    }
};

// Decodes from a borrowed byte span that must outlive it. Failure is sticky: once ok_ is false,
// integers read as 0 and counts as 0, so decoding code can run straight through and test ok() once
// at the end. pos_ never passes the end of the span, which keeps the subtractions of pos_ from
// wrapping.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == b_.size(); }
    std::size_t pos() const { return pos_; }

    unsigned u8() {
        if (!need(1)) return 0;
        return b_[pos_++];
    }
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated; u32 and u64 do the same.
    unsigned u16() { unsigned lo = u8(); return lo | (u8() << 8); }
    Value i16() { return static_cast<Value>(static_cast<std::uint16_t>(u16())); }
    std::uint32_t u32() { std::uint32_t lo = u16(); return lo | (static_cast<std::uint32_t>(u16()) << 16); }
    Index i32() {
        const Index v = static_cast<Index>(u32());
        if (v < NONE) ok_ = false;  // an index is NONE or a position
        return v;
    }
    std::uint64_t u64() { std::uint64_t lo = u32(); return lo | (static_cast<std::uint64_t>(u32()) << 32); }
    // A count of items at least `item_bytes` long each: never more than the
    // bytes left could hold.
    std::size_t count(std::size_t item_bytes) {
        const std::uint32_t n = u32();
        // Dividing the bytes left avoids an overflow that multiplying n could cause. With 100
        // bytes left and 13 per item, 7 is accepted and 8 fails, before any vector is sized from
        // the count.
        if (!ok_ || (item_bytes && n > (b_.size() - pos_) / item_bytes)) {
            ok_ = false;
            return 0;
        }
        return n;
    }
    std::string str() {
        const std::size_t n = count(1);
        // One more than the length, to cover the terminating zero. After a failed count n is 0,
        // and this test fails too because ok_ is already false.
        if (!need(n + 1)) return {};
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
        // A zero inside the text is refused as well as a missing terminator, so the stored length
        // and the length seen by C string functions agree.
        if (b_[pos_ + n] != 0 || std::memchr(s.data(), 0, n)) ok_ = false;
        pos_ += n + 1;
        return s;
    }
    std::optional<std::string> opt() {
        const unsigned has = u8();
        // Flags other than 0 and 1 are malformed, so a value has just one accepted encoding.
        if (has > 1) ok_ = false;
        if (has != 1) return std::nullopt;
        return str();
    }
    std::vector<Index> indexes() {
        // A failed count gives an empty vector, so the loop does not run.
        std::vector<Index> v(count(4));
        for (Index& i : v) i = i32();
        return v;
    }
    void fail() { ok_ = false; }

private:
    // Compares with the bytes remaining instead of adding n to pos_, which could wrap for a huge
    // n.
    bool need(std::size_t n) {
        if (!ok_ || n > b_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// A field added or moved here needs the same change in read_element, and a new COMPILED_VERSION so
// that files in the old layout are refused.
void write_element(Writer& w, const Element& e) {
    w.u8(static_cast<unsigned>(e.kind));
    w.str(e.name);
    w.str(e.label);
    w.i16(e.min); w.i16(e.max); w.i16(e.def); w.i16(e.value);
    w.str(e.default_text);
    w.str(e.text);
    w.i16(e.step);
    w.u8(e.column); w.u8(e.row);
    w.i16(e.display_len);
    w.opt(e.help);
    w.u32(static_cast<std::uint32_t>(e.words.size()));
    for (Value v : e.words) w.i16(v);
    w.i32(e.buffer); w.i32(e.list);
    w.i16(e.number_width); w.i16(e.offset);
    w.i32(e.items); w.i32(e.ref);
    w.u32(static_cast<std::uint32_t>(e.links.size()));
    for (const DependencyLink& l : e.links) {
        // One flag byte and three indexes make 13 bytes, the item size read_element passes to
        // count; a selector takes 1 + 4 = 5.
        w.u8(l.kind); w.i32(l.items); w.i32(l.ref); w.i32(l.dependent);
    }
    w.u32(static_cast<std::uint32_t>(e.selectors.size()));
    for (const BoxSelector& s : e.selectors) {
        w.u8(s.kind); w.i32(s.box);
    }
    w.indexes(e.changes);
    w.i32(e.box);
}

Element read_element(Reader& r) {
    Element e;
    const unsigned kind = r.u8();
    // Marks the reader as failed and carries on; decode_compiled refuses the whole file once all
    // the fields are read.
    if (!kind_is_known(static_cast<int>(kind))) r.fail();
    e.kind = static_cast<Kind>(kind);
    e.name = r.str();
    e.label = r.str();
    e.min = r.i16(); e.max = r.i16(); e.def = r.i16(); e.value = r.i16();
    e.default_text = r.str();
    e.text = r.str();
    e.step = r.i16();
    e.column = static_cast<std::uint8_t>(r.u8()); e.row = static_cast<std::uint8_t>(r.u8());
    e.display_len = r.i16();
    e.help = r.opt();
    e.words.resize(r.count(2));
    for (Value& v : e.words) v = r.i16();
    e.buffer = r.i32(); e.list = r.i32();
    e.number_width = r.i16(); e.offset = r.i16();
    e.items = r.i32(); e.ref = r.i32();
    e.links.resize(r.count(13));
    for (DependencyLink& l : e.links) {
        l.kind = static_cast<std::uint8_t>(r.u8()); l.items = r.i32(); l.ref = r.i32(); l.dependent = r.i32();
    }
    e.selectors.resize(r.count(5));
    for (BoxSelector& s : e.selectors) {
        s.kind = static_cast<std::uint8_t>(r.u8()); s.box = r.i32();
    }
    e.changes = r.indexes();
    e.box = r.i32();
    return e;
}

}  // namespace

// Prefers a .kpe beside the description and turns to the cache directory when that place is not
// writable and a cache directory is given. Names there join the source's stem with a hash of its
// absolute path, so equal stems from different directories stay apart.
std::string compiled_path(const std::string& description_name, const std::string& cache_dir) {
    namespace fs = std::filesystem;
    const fs::path source = description_path(description_name);
    fs::path beside = source;
    beside.replace_extension(".kpe");
    const std::string dir = source.parent_path().string();
    if (platform::files::directory_writable(dir) || cache_dir.empty()) return beside.string();
    std::error_code ec;
    // Normalizing makes different spellings of one path, such as a/../b and b, hash alike. It
    // works on the text alone and does not resolve symbolic links.
    const std::string absolute = fs::absolute(source, ec).lexically_normal().string();
    const std::uint64_t h = fnv1a({reinterpret_cast<const std::uint8_t*>(absolute.data()), absolute.size()});
    // Holds the dash, 16 hex digits, .kpe and the terminating zero: 22 characters.
    char tag[24];
    std::snprintf(tag, sizeof tag, "-%016llx.kpe", static_cast<unsigned long long>(h));
    return (fs::path(cache_dir) / (source.stem().string() + tag)).string();
}

std::vector<std::uint8_t> encode_compiled(const Description& d, const std::vector<SourceFile>& sources) {
    Writer w;
    for (char c : MAGIC) w.u8(static_cast<unsigned char>(c));
    w.u16(COMPILED_VERSION);
    w.u32(static_cast<std::uint32_t>(sources.size()));
    for (const SourceFile& s : sources) {
        w.str(s.path);
        w.u64(static_cast<std::uint64_t>(s.stamp.mtime_ns));
        w.u64(s.stamp.size);
    }
    // Only the amount in use is stored; the arena's size comes from the running program when the
    // file is decoded.
    w.u64(d.arena.used);
    w.str(d.editor.name);
    w.indexes(d.editor.pages);
    w.i16(d.editor.current);
    w.i32(d.editor.start_message);
    w.u32(static_cast<std::uint32_t>(d.pages.size()));
    for (const Page& p : d.pages) {
        w.str(p.name); w.str(p.title); w.indexes(p.boxes); w.i16(p.current); w.opt(p.help); w.i32(p.entry_message);
    }
    w.u32(static_cast<std::uint32_t>(d.boxes.size()));
    for (const Box& b : d.boxes) {
        w.str(b.name); w.str(b.title); w.i32(b.selector);
        w.u8(b.x); w.u8(b.y); w.u8(b.w); w.u8(b.h);
        w.indexes(b.entries); w.i16(b.current); w.opt(b.help); w.i32(b.entry_message); w.i32(b.parent);
    }
    w.u32(static_cast<std::uint32_t>(d.elements.size()));
    for (const Element& e : d.elements) write_element(w, e);
    w.u32(static_cast<std::uint32_t>(d.nodes.size()));
    for (const Node& n : d.nodes) {
        w.u8(static_cast<unsigned>(n.kind)); w.u8(n.prefix); w.i16(n.value); w.str(n.text);
        w.u8(static_cast<unsigned char>(n.letter)); w.i32(n.element); w.indexes(n.args);
    }
    w.u32(static_cast<std::uint32_t>(d.item_lists.size()));
    for (const ItemList& l : d.item_lists) w.indexes(l);
    w.u32(static_cast<std::uint32_t>(d.lists.size()));
    for (const List& l : d.lists) {
        w.str(l.name);
        w.u32(static_cast<std::uint32_t>(l.entries.size()));
        for (const ListEntry& e : l.entries) {
            w.i16(e.number); w.str(e.text);
        }
    }
    // The hash is computed before u64 appends anything, so it covers everything from the magic up
    // to the checksum itself.
    w.u64(fnv1a(w.out));
    // out is a member and not a local variable, so without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

// d supplies the arena size on entry and is replaced only on success; after a refusal it is
// unchanged and the result names the fault. Skipping the checksum leaves the format, bounds and
// consistency checks in force.
DecodedCompiled decode_compiled(std::span<const std::uint8_t> bytes, Description& d, bool verify_checksum) {
    DecodedCompiled result;
    auto refuse = [&](const char* why) {
        result.fault = why;
        return result;
    };
    // The smallest length accepted is 8 + 2 + 8 = 18 bytes for magic, version and checksum, which
    // keeps the span arithmetic below in range.
    if (bytes.size() < sizeof MAGIC + 2 + 8 || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
        return refuse("not a compiled description");
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 8);
    if (verify_checksum) {
        Reader tail(bytes.last(8));
        if (tail.u64() != fnv1a(body)) return refuse("checksum mismatch");
    }
    Reader r(body.subspan(sizeof MAGIC));
    if (r.u16() != COMPILED_VERSION) return refuse("another format version");
    std::vector<SourceFile> sources(r.count(13));
    for (SourceFile& s : sources) {
        s.path = r.str();
        s.stamp.mtime_ns = static_cast<std::int64_t>(r.u64());
        s.stamp.size = r.u64();
    }
    Description n;
    n.arena.size = d.arena.size;
    n.arena.used = r.u64();
    // Compared with the caller's arena, so a file that one run accepts can be refused by another
    // with a smaller arena.
    if (n.arena.used > n.arena.size) return refuse("does not fit the arena");
    n.editor.name = r.str();
    n.editor.pages = r.indexes();
    n.editor.current = r.i16();
    n.editor.start_message = r.i32();
    n.pages.resize(r.count(30));
    for (Page& p : n.pages) {
        p.name = r.str(); p.title = r.str(); p.boxes = r.indexes(); p.current = r.i16(); p.help = r.opt();
        p.entry_message = r.i32();
    }
    n.boxes.resize(r.count(40));
    for (Box& b : n.boxes) {
        b.name = r.str(); b.title = r.str(); b.selector = r.i32();
        b.x = static_cast<std::uint8_t>(r.u8()); b.y = static_cast<std::uint8_t>(r.u8());
        b.w = static_cast<std::uint8_t>(r.u8()); b.h = static_cast<std::uint8_t>(r.u8());
        b.entries = r.indexes(); b.current = r.i16(); b.help = r.opt(); b.entry_message = r.i32(); b.parent = r.i32();
    }
    n.elements.resize(r.count(60));
    for (Element& e : n.elements) e = read_element(r);
    // 18 is the size of a node with no text and no arguments: 1 + 1 + 2 + 5 + 1 + 4 + 4, where an
    // empty string takes 4 bytes of length and its zero.
    n.nodes.resize(r.count(18));
    for (Node& x : n.nodes) {
        const unsigned kind = r.u8();
        // The kind is cast untested here; check_node refuses unknown values.
        x.kind = static_cast<NodeKind>(kind);
        x.prefix = static_cast<std::uint8_t>(r.u8());
        x.value = r.i16();
        x.text = r.str();
        x.letter = static_cast<char>(r.u8());
        x.element = r.i32();
        x.args = r.indexes();
    }
    n.item_lists.resize(r.count(4));
    for (ItemList& l : n.item_lists) l = r.indexes();
    n.lists.resize(r.count(9));
    for (List& l : n.lists) {
        l.name = r.str();
        l.entries.resize(r.count(7));
        for (ListEntry& e : l.entries) {
            e.number = r.i16();
            e.text = r.str();
        }
    }
    // Has to come before check_description, since a failed read leaves zeros behind that could
    // look like real data. Leftover bytes before the checksum are refused too.
    if (!r.ok() || !r.at_end()) return refuse("truncated or malformed");
    if (std::string f = check_description(n); !f.empty()) {
        result.fault = f;
        return result;
    }
    // The one place where the caller's description changes, after every check has passed.
    d = std::move(n);
    result.ok = true;
    result.sources = std::move(sources);
    return result;
}

// The first source may be missing and the file still counts as fresh, provided the others match; a
// later source that is missing makes it stale. An empty list is fresh.
bool sources_fresh(const std::vector<SourceFile>& sources) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto st = platform::files::file_stamp(sources[i].path);
        if (!st) {
            if (i == 0) continue;
            return false;
        }
        if (!st->same_version(sources[i].stamp)) return false;
    }
    return true;
}

int save_compiled(const std::string& path, const Description& d, const std::vector<SourceFile>& sources) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A failure to create the directory is not examined here; the status returned is that of the
    // write below.
    if (!parent.empty()) fs::create_directories(parent, ec);
    const std::vector<std::uint8_t> bytes = encode_compiled(d, sources);
    return platform::files::write_file_atomic(path, bytes);
}

}  // namespace patchedit::lang
