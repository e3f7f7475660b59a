/*
 * Turns the text of an editor description into the tables of a Description, one logical line at a
 * time. A line is tokenized, its parameter count and types are checked against the KEYWORDS table,
 * and a handler for its keyword looks up the names it uses, charges the arena and appends to d_.
 * Names are resolved as they are met, so whatever a line refers to must be defined above it, and
 * records point to one another by index. Handlers return a LineFailure, which compile_line() turns
 * into a message in the log; the first failure ends the whole compilation. INCLUDE recurses
 * through compile_file() with the same Compiler, so included files add to the same tables and
 * share the open list and editor state.
 */
#include "patchedit/lang/compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "patchedit/lang/items.h"
#include "patchedit/lang/line_reader.h"
#include "patchedit/lang/numbers.h"
#include "patchedit/lang/tokens.h"
#include "platform/files/path_lookup.h"
#include "platform/files/whole_file.h"

namespace patchedit::lang {

// Accepts a name with or without its surrounding quotes. A dot counts as an extension only after
// the last slash: "dir.d/synth" becomes "dir.d/synth.txt", while "dir/synth.dat" stays as it is.
std::string description_path(std::string name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += ".txt";
    return name;
}

namespace {

// A failure of one line: the text of "Error in %s line %d: %s", or a syntax error.
struct LineFailure {
    // Success is syntax false with an empty text; handlers test the text alone when they pass a
    // failure on. When syntax is set the text is ignored.
    bool syntax = false;
    std::string text;
};

// Drops the first and last character without looking at them, so it is meant for tokens already
// known to be strings. Anything shorter than two characters gives an empty string.
std::string unquote(const std::string& s) {
    return s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
}

// Expects v >= 0; zero counts as one digit.
int decimal_digits(int v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// The columns needed for any value of the range, with one for the sign when min is negative.
// -64..63 gives 2 + 1 = 3. The sign column is added even if the longest number is the positive
// one: -5..100 gives 4.
Value number_width(Value min, Value max) {
    const int big = std::max(std::abs(static_cast<int>(min)), std::abs(static_cast<int>(max)));
    return static_cast<Value>(decimal_digits(big) + (min < 0 ? 1 : 0));
}

// Serves one compilation: list_ and editor_defined_ carry over from line to line and are not reset
// between runs.
class Compiler {
public:
    Compiler(Description& d, CompileLog& log) : d_(d), log_(log) {}

    int run(const std::string& path) { return compile_file(path) ? 1 : -1; }
    // The text itself gets a default stamp and is not added to log_.files; files it includes are.
    int run_text(std::string_view text, const std::string& name) {
        return compile_text(text, name, platform::files::FileStamp{}) ? 1 : -1;
    }

private:
    // One entry for each file being compiled, innermost last. The path goes into error messages
    // and gives the directory for includes; the stamp lets include() recognise a file that is
    // already open.
    struct Open {
        std::string path;
        platform::files::FileStamp stamp;
    };

    // Messages also go to the trace, when there is one, so that they appear there among the tokens
    // of the lines that caused them.
    void say(const std::string& text) {
        log_.out += text;
        if (log_.trace) *log_.trace += text;
    }

    bool compile_file(const std::string& path) {
        std::vector<std::uint8_t> bytes;
        // The stamp is taken before the content is read. If the file is written in between, the
        // recorded stamp is the older one and a later comparison sees a difference; the other
        // order could pair old content with a new stamp.
        auto stamp = platform::files::file_stamp(path);
        if (!stamp || !stamp->regular || platform::files::read_file(path, bytes) != 0) {
            say("unable to open file " + path + " .\n");
            return false;
        }
        // The path is made absolute so that it still names the file when the working directory
        // changes. The entry is added before compiling, so a file comes ahead of those it
        // includes.
        log_.files.push_back({std::filesystem::absolute(path).lexically_normal().string(), *stamp});
        const std::string text(bytes.begin(), bytes.end());
        return compile_text(text, path, *stamp);
    }

    // The push and pop on stack_ must stay paired, failures included, because stack_.back() names
    // the file in messages and its size is the include depth.
    bool compile_text(std::string_view text, const std::string& path, const platform::files::FileStamp& stamp) {
        stack_.push_back({path, stamp});
        LineReader reader(text);
        LogicalLine line;
        bool ok = true;
        while (ok && reader.next(line)) ok = compile_line(line);
        stack_.pop_back();
        return ok;
    }

    // An overlong line is handled like one that cannot be tokenized: both are syntax errors.
    // Tokens are traced before the statement is tried, so the trace also shows the line that
    // fails.
    bool compile_line(const LogicalLine& line) {
        line_ = line.number;
        auto tokens = line.too_long ? std::nullopt : tokenize(line.text);
        if (log_.trace && tokens) {
            for (const Token& t : *tokens) *log_.trace += trace_token(t) + " ";
            *log_.trace += "\n";
        }
        LineFailure f;
        if (!tokens) f.syntax = true;
        else if (tokens->empty()) return true;
        else f = statement(*tokens);
        if (f.syntax) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "Syntax error at line %d in ", line_);
            say(buf + stack_.back().path + " !\n");
            return false;
        }
        if (f.text == "\x01") return false;  // an included file failed and said why
        if (!f.text.empty()) {
            say("Error in " + stack_.back().path + " line " + std::to_string(line_) + ": " + f.text + "\n");
            return false;
        }
        return true;
    }

    static LineFailure fail(std::string text) { return {false, std::move(text)}; }
    // fmt must hold exactly one %d, which receives the parameter number counted from 1, the
    // keyword being token 0.
    static LineFailure param_fail(const char* fmt, int param) {
        char buf[96];
        std::snprintf(buf, sizeof buf, fmt, param);
        return fail(buf);
    }
    static LineFailure ok() { return {}; }

    // The order of the tests matters. An open list claims the line first, since its entries do not
    // start with a keyword. INCLUDE comes next because it checks its own parameters. After that
    // the count and types are checked here, so the handlers can read their fixed parameters
    // without checking them again.
    LineFailure statement(const std::vector<Token>& t) {
        if (list_ != NONE) return list_line(t);
        if (t[0].kind == TokenKind::keyword && t[0].keyword == KW_INCLUDE) return include(t);
        if (t[0].kind != TokenKind::keyword) return fail("missing keyword at the beginning of the line");
        const KeywordSpec& spec = KEYWORDS[t[0].keyword];
        // Parameters without the keyword. With or_more set, spec.count is a minimum instead of an
        // exact count.
        const int n = static_cast<int>(t.size()) - 1;
        if (spec.or_more ? n < spec.count : n != spec.count) return fail("bad number of parameters on the line");
        // Only parameters that have a letter in spec.types are checked here. With three letters
        // and five parameters, the last two are left to the handler, as optional_message() does.
        const int typed = std::min<int>(n, static_cast<int>(std::char_traits<char>::length(spec.types)));
        for (int p = 1; p <= typed; ++p) {
            const Token& tok = t[p];
            bool good = true;
            switch (spec.types[p - 1]) {
            case 'N': good = tok.kind == TokenKind::name; break;
            case 'S': good = tok.kind == TokenKind::string; break;
            case 'V':
                good = tok.kind == TokenKind::number || tok.kind == TokenKind::character;
                // A number that cannot be parsed is a syntax error, not a wrong type. num()
                // dereferences the result of parse_number() without testing it and relies on this
                // check.
                if (tok.kind == TokenKind::number && !parse_number(tok.text)) return {true, {}};
                break;
            default: break;
            }
            if (!good) return param_fail("bad type for parameter %d", p);
        }
        // Points into the vector owned by compile_line(), so tok(), num(), str() and help() are
        // valid only while this statement runs. include() and list_line() run before it is set and
        // take the tokens as an argument instead.
        t_ = &t;
        switch (t[0].keyword) {
        case KW_EDITOR: return editor();
        case KW_LISTDEF: return listdef();
        case KW_LISTEND: return fail("no list previously opened");
        case KW_PAGE: return page();
        case KW_MULTIBOX: return multibox();
        case KW_BOX: return box();
        case KW_GLOBAL: return global();
        case KW_BUFFER: return buffer();
        case KW_OUT:
        case KW_REQ: return message(t[0].keyword == KW_OUT ? Kind::out : Kind::req);
        case KW_CHGNUM: return change(false);
        case KW_CHGBUF: return change(true);
        default: return boxed(t[0].keyword);
        }
    }

    // --- parameters of the current line
    const Token& tok(int p) const { return (*t_)[p]; }
    // A character token gives the code of the character between its quotes: 'A' is 65. The cast
    // through unsigned char keeps codes above 127 from turning negative.
    Value num(int p) const {
        const Token& k = tok(p);
        if (k.kind == TokenKind::character) return static_cast<unsigned char>(k.text[1]);
        return wrap(*parse_number(k.text));
    }
    // Keeps the low 16 bits, so 65541 becomes 5. Range tests such as the one in positive() see the
    // wrapped value.
    static Value wrap(long v) { return static_cast<Value>(static_cast<std::uint16_t>(static_cast<unsigned long>(v))); }
    std::string str(int p) const { return unquote(tok(p).text); }
    // An empty string, just its two quotes, means no help at all; it is stored as nullopt and
    // costs nothing in opt_text().
    std::optional<std::string> help(int p) const {
        if (tok(p).text.size() <= 2) return std::nullopt;
        return str(p);
    }
    // Unlike help(), this gives a text even for an empty string, namely "()", so global() and
    // buffer() can dereference e.help.
    std::string paren_help(int p) const { return "(" + str(p) + ")"; }

    // Charges the arena for what a line is about to store. A refusal becomes "no memory left" and
    // ends the compilation, so handlers do not give back what was charged earlier.
    bool take(std::uint64_t bytes) { return d_.arena.take(bytes); }
    static std::uint64_t opt_text(const std::optional<std::string>& s) { return s ? charge::text(*s) : 0; }

    // An element named by parameter p, of a kind accepted by `accept`.
    template <class Accept>
    LineFailure lookup(int p, Accept accept, Index& out) {
        // The name must belong to an element defined above this line. out is usable only on
        // success: it is NONE for an unknown name, but holds a real index when the kind is
        // refused.
        out = d_.find_element(tok(p).name);
        if (out == NONE) return fail("unknown variable");
        if (!accept(d_.elements[out].kind)) return param_fail("unknown variable type in parameter %d", p);
        return ok();
    }
    LineFailure lookup_message(int p, Index& out) { return lookup(p, kind_is_message, out); }

    // Names are compared with those of other elements only. Lists, pages and boxes have their own
    // searches, so a box and an element may share a name.
    LineFailure new_element_name(int p) {
        if (d_.find_element(tok(p).name) != NONE) return fail("duplicated name");
        return ok();
    }

    // --- INCLUDE and lists
    LineFailure include(const std::vector<Token>& t) {
        if (t.size() < 2) return fail("no file to include");
        if (t[1].kind != TokenKind::string) return param_fail("bad type for parameter %d", 1);
        // stack_ also counts the file holding this line, so the top file does not use up a level:
        // with a limit of 2, two includes may be nested below it.
        if (static_cast<int>(stack_.size()) > INCLUDE_MAX_DEPTH) return fail("includes nested too deep");
        // The directory of the including file is used, not that of the top file, so nested
        // includes are given relative to the file that names them.
        const std::string here = std::filesystem::path(stack_.back().path).parent_path().string();
        const std::string path = platform::files::resolve_stored_name(description_path(unquote(t[1].text)), here);
        // A file that cannot be found is left to compile_file(), which reports it. The comparison
        // covers all open files, so A including B including A is caught, while including the same
        // file twice in a row is allowed because it has left stack_ by then.
        if (auto st = platform::files::file_stamp(path)) {
            for (const Open& o : stack_)
                if (o.stamp.same_file(*st)) return fail("file includes itself");
        }
        // Lines of the included file overwrite line_; it is put back so that it again agrees with
        // stack_.back().
        const int line = line_;
        const bool good = compile_file(path);
        line_ = line;
        // The marker is a non-empty text, so it counts as a failure, and compile_line() recognises
        // it and stays silent. Each including level passes it up, so the message is printed once,
        // for the innermost file.
        return good ? ok() : fail("\x01");
    }

    // While a list is open, LISTEND is the only keyword accepted, which also rules out INCLUDE
    // inside a list.
    LineFailure list_line(const std::vector<Token>& t) {
        if (t[0].kind == TokenKind::keyword) {
            if (t[0].keyword == KW_LISTEND) {
                if (t.size() != 1) return fail("bad number of parameters on the line");
                list_ = NONE;
                return ok();
            }
            if (t[0].keyword == KW_LISTDEF) return fail("previous list not closed");
            return fail("end of list not specified");
        }
        if (t.size() < 2) return fail("bad number of parameters on the line");
        ListEntry e;
        switch (t[0].kind) {
        case TokenKind::number: {
            auto v = parse_number(t[0].text);
            if (!v) return {true, {}};
            e.number = wrap(*v);
            break;
        }
        case TokenKind::character: e.number = static_cast<unsigned char>(t[0].text[1]); break;
        // A string used as the entry's number stands for the code of its first character: "Bank"
        // gives 66. An empty string gives 0.
        case TokenKind::string: e.number = t[0].text.size() > 2 ? static_cast<unsigned char>(t[0].text[1]) : 0; break;
        default: return param_fail("bad type for parameter %d", 1);
        }
        // A second token that is not a string is kept exactly as written, so a bare word or number
        // can serve as the text.
        e.text = t[1].kind == TokenKind::string ? unquote(t[1].text) : t[1].text;
        List& l = d_.lists[list_];
        // Numbers are compared after conversion, so 65, 'A' and "A" are the same entry number.
        for (const ListEntry& o : l.entries)
            if (o.number == e.number) return fail("duplicated element number in list");
        if (!take(charge::ENTRY + charge::text(e.text))) return fail("no memory left");
        l.entries.push_back(std::move(e));
        return ok();
    }

    LineFailure listdef() {
        if (d_.find_list(tok(1).name) != NONE) return fail("duplicated name");
        if (!take(charge::LIST)) return fail("no memory left");
        d_.lists.push_back(List{tok(1).name, {}});
        // Opens the list: following lines go to list_line() until LISTEND sets list_ back to NONE.
        list_ = static_cast<Index>(d_.lists.size() - 1);
        return ok();
    }

    // --- editor, pages, boxes
    LineFailure editor() {
        Index start = NONE;
        if (t_->size() > 2) {
            // The start message is optional. When given, it must be an OUT or REQ accepted by
            // lookup_message(), so it has to be defined above the EDITOR line.
            if (tok(2).kind != TokenKind::name) return param_fail("bad type for parameter %d", 2);
            if (auto f = lookup_message(2, start); !f.text.empty()) return f;
        }
        if (!take(charge::text(str(1)))) return fail("no memory left");
        d_.editor.name = str(1);
        d_.editor.start_message = start;
        editor_defined_ = true;
        return ok();
    }

    // Leaves NONE when the line stops before parameter p. The size includes the keyword, so a line
    // with three parameters has size 4 and parameter 4 is absent.
    LineFailure optional_message(int p, Index& out) {
        out = NONE;
        if (static_cast<int>(t_->size()) <= p) return ok();
        if (tok(p).kind != TokenKind::name) return param_fail("bad type for parameter %d", p);
        return lookup_message(p, out);
    }

    LineFailure page() {
        if (!editor_defined_) return fail("no editor defined");
        if (d_.find_page(tok(1).name) != NONE) return fail("duplicated name");
        Page pg;
        pg.name = tok(1).name;
        pg.title = str(2);
        pg.help = help(3);
        if (auto f = optional_message(4, pg.entry_message); !f.text.empty()) return f;
        if (!take(charge::PAGE + charge::text(pg.title) + opt_text(pg.help))) return fail("no memory left");
        // The page is stored only after all checks and the charge have passed. Its index in
        // d_.pages then goes into d_.editor.pages, which keeps the order of definition.
        d_.pages.push_back(std::move(pg));
        d_.editor.pages.push_back(static_cast<Index>(d_.pages.size() - 1));
        return ok();
    }

    LineFailure multibox() {
        if (!editor_defined_) return fail("no editor defined");
        if (d_.find_box(tok(1).name) != NONE) return fail("duplicated name");
        const Index pg = d_.find_page(tok(2).name);
        if (pg == NONE) return fail("unknown page");
        Index sel;
        if (auto f = lookup(3, kind_is_scalar, sel); !f.text.empty()) return f;
        // The back reference from the selector element is charged only if it will be made, so this
        // test must match the one before selectors.push_back.
        if (!take(charge::BOX + charge::text("") + (tok(3).prefix != AT ? charge::SELECTOR : 0)))
            return fail("no memory left");
        Box b;
        b.name = tok(1).name;
        // The box always knows its selector. With the "@" prefix, however, the element gets no
        // entry for the box in its selectors.
        b.selector = sel;
        const Index bi = static_cast<Index>(d_.boxes.size());
        d_.boxes.push_back(std::move(b));
        d_.pages[pg].boxes.push_back(bi);
        if (tok(3).prefix != AT) d_.elements[sel].selectors.push_back({tok(3).prefix, bi});
        return ok();
    }

    LineFailure box() {
        if (!editor_defined_) return fail("no editor defined");
        if (d_.find_box(tok(1).name) != NONE) return fail("duplicated name");
        // Pages are searched before boxes, so a page wins when both have the name. Otherwise the
        // parent has to be a multibox; ordinary boxes do not nest.
        Index pg = d_.find_page(tok(2).name);
        Index parent = NONE;
        if (pg == NONE) {
            parent = d_.find_box(tok(2).name);
            if (parent == NONE || !d_.boxes[parent].is_multibox()) return fail("unknown page");
        }
        Box b;
        b.name = tok(1).name;
        b.title = str(3);
        b.x = static_cast<std::uint8_t>(num(4));
        b.y = static_cast<std::uint8_t>(num(5));
        b.w = static_cast<std::uint8_t>(num(6));
        b.h = static_cast<std::uint8_t>(num(7));
        b.help = help(8);
        b.parent = parent;
        if (auto f = optional_message(9, b.entry_message); !f.text.empty()) return f;
        if (!take(charge::BOX + charge::text(b.title) + opt_text(b.help))) return fail("no memory left");
        const Index bi = static_cast<Index>(d_.boxes.size());
        d_.boxes.push_back(std::move(b));
        // The entries of a multibox are indices into d_.boxes, while those of an ordinary box are
        // indices into d_.elements, added by boxed(). Code walking entries must check
        // is_multibox() first.
        if (parent != NONE) d_.boxes[parent].entries.push_back(bi);
        else d_.pages[pg].boxes.push_back(bi);
        return ok();
    }

    // --- elements
    void link(Index on, std::uint8_t kind, Index items, Index ref, Index dependent) {
        // One link is enough for an item list that mentions the same element several times; the
        // first reference is the one kept. Links without an item list, made by boxed(), are not
        // merged.
        for (const DependencyLink& l : d_.elements[on].links)
            if (l.items == items && l.dependent == dependent && items != NONE) return;
        d_.elements[on].links.push_back({kind, items, ref, dependent});
    }

    // Records on every element the list mentions (but through "@") a link to T.
    bool link_references(Index items, Index target, std::uint8_t kind) {
        std::vector<Index> refs;
        collect_references(d_, d_.item_lists[items], refs);
        for (Index r : refs) {
            const Node& n = d_.nodes[r];
            if (n.prefix == AT) continue;
            // link() may find the link already there, so the size is compared and only a link
            // really added is charged.
            const std::size_t before = d_.elements[n.element].links.size();
            link(n.element, kind, items, r, target);
            if (d_.elements[n.element].links.size() != before && !take(charge::LINK)) return false;
        }
        return true;
    }

    // Item list from parameters first..last: each token's first item (a
    // single expression when `expression`).
    LineFailure item_list(int first, int last, Index& out) {
        // Tokens that yield no item add nothing, so the list can be shorter than the number of
        // parameters. It is stored before its owner exists, because the owner keeps the index
        // returned in out.
        ItemList list;
        for (int p = first; p <= last; ++p) {
            ParsedItems r = parse_items(d_, tok(p).text);
            if (r.error != ItemError::none) return fail(item_error_text(r.error, p));
            if (!r.items.empty()) list.push_back(r.items.front());
        }
        d_.item_lists.push_back(std::move(list));
        out = static_cast<Index>(d_.item_lists.size() - 1);
        return ok();
    }

    // Returns an index, which stays valid as the table grows; a reference into d_.elements may not
    // survive the next call.
    Index add_element(Element e) {
        d_.elements.push_back(std::move(e));
        return static_cast<Index>(d_.elements.size() - 1);
    }

    LineFailure global() {
        if (auto f = new_element_name(1); !f.text.empty()) return f;
        Index items;
        // The expression is parsed before the global is added, so its own name is not yet in d_ at
        // that point. The links come last, as they need the new element's index.
        if (auto f = item_list(2, 2, items); !f.text.empty()) return f;
        Element e;
        e.kind = Kind::global;
        e.name = tok(1).name;
        e.help = paren_help(3);
        e.items = items;
        if (!take(charge::ELEMENT + charge::text(*e.help))) return fail("no memory left");
        const Index ei = add_element(std::move(e));
        if (!link_references(items, ei, tok(1).prefix)) return fail("no memory left");
        return ok();
    }

    LineFailure buffer() {
        if (auto f = new_element_name(1); !f.text.empty()) return f;
        const Value size = num(2);
        if (size <= 0) return param_fail("bad value for parameter %d", 2);
        Element e;
        e.kind = Kind::buffer;
        e.name = tok(1).name;
        e.help = paren_help(3);
        e.min = -32768;
        e.max = 32767;
        // Two bytes are charged per word, so a buffer of 100 words costs 200 besides its element
        // and help. The charge comes before the allocation, so a buffer that does not fit is never
        // allocated.
        if (!take(charge::ELEMENT + charge::text(*e.help) + 2ull * size)) return fail("no memory left");
        e.words.assign(size, 0);
        add_element(std::move(e));
        return ok();
    }

    LineFailure message(Kind kind) {
        if (auto f = new_element_name(1); !f.text.empty()) return f;
        Index items;
        // All parameters after the name form the message, whose length is therefore set by the
        // line itself.
        if (auto f = item_list(2, static_cast<int>(t_->size()) - 1, items); !f.text.empty()) return f;
        Element e;
        e.kind = kind;
        e.name = tok(1).name;
        e.items = items;
        if (!take(charge::ELEMENT)) return fail("no memory left");
        const Index ei = add_element(std::move(e));
        if (!link_references(items, ei, tok(1).prefix)) return fail("no memory left");
        return ok();
    }

    // Adds no element, but attaches one more item list to an existing target. CHGNUM takes a
    // single expression, CHGBUF everything up to the end of the line. The prefix on the target's
    // name becomes the kind of the links from the elements mentioned.
    LineFailure change(bool buffer) {
        Index target;
        auto accept_num = [](Kind k) { return k == Kind::num || k == Kind::choice || k == Kind::global; };
        auto accept_buf = [](Kind k) { return kind_is_bytes(k) || kind_is_words(k) || k == Kind::out; };
        LineFailure f = buffer ? lookup(1, accept_buf, target) : lookup(1, accept_num, target);
        if (!f.text.empty()) return f;
        Index items;
        if (auto g = item_list(2, buffer ? static_cast<int>(t_->size()) - 1 : 2, items); !g.text.empty()) return g;
        if (!take(charge::CHANGE)) return fail("no memory left");
        d_.elements[target].changes.push_back(items);
        if (!link_references(items, target, tok(1).prefix)) return fail("no memory left");
        return ok();
    }

    // out is written even on failure, so callers must test the result before using it.
    LineFailure positive(int p, Value& out) {
        out = num(p);
        if (out <= 0) return param_fail("bad value for parameter %d", p);
        return ok();
    }

    // NUM, STRING, CHOICE, TABLE/N, TABLE/C, SEPARATOR, SEND, RECEIVE, SAVE, LOAD.
    LineFailure boxed(int keyword) {
        // Fills a local Element according to the keyword while adding up its cost in bytes, then
        // charges once and stores it. Until that charge passes, d_ is unchanged, so the error
        // returns in the switch leave nothing half built.
        if (!editor_defined_) return fail("no editor defined");
        const bool separator = keyword == KW_SEPARATOR;
        if (!separator)
            if (auto f = new_element_name(1); !f.text.empty()) return f;
        // A separator has no name, so its parameters sit one place earlier: box 1 and label 2,
        // against name 1, box 2 and label 3 for the others.
        const Index bi = d_.find_box(tok(separator ? 1 : 2).name);
        if (bi == NONE || d_.boxes[bi].is_multibox()) return fail("unknown box");
        const Box& b = d_.boxes[bi];
        Element e;
        e.box = bi;
        // Elements are stacked in the order they are defined. In a box with y = 2 that already has
        // 3 entries, the new one gets row 6. Separators are entries too and take a row.
        e.row = static_cast<std::uint8_t>(b.y + b.entries.size() + 1);
        std::uint64_t bytes = charge::ELEMENT;
        if (separator) {
            e.kind = Kind::separator;
            e.label = str(2);
        } else {
            e.name = tok(1).name;
            e.label = str(3);
        }
        // The first column after the label: x = 10 with a label of 6 characters gives 17.
        e.column = static_cast<std::uint8_t>(b.x + 1 + e.label.size());
        const int last = static_cast<int>(t_->size()) - 1;
        // Help is the last parameter of all these keywords except SEPARATOR, whatever their count.
        if (!separator) e.help = help(last);
        Index link_on = NONE;  // an element to link to this one without a reference
        std::uint8_t link_kind = AT;
        switch (keyword) {
        case KW_SEPARATOR: break;
        case KW_NUM:
            e.kind = Kind::num;
            e.min = num(4);
            // A maximum below the minimum is raised to it, so 10..5 becomes 10..10. Doing this
            // first gives number_width() an ordered range.
            e.max = std::max(num(5), e.min);
            e.def = num(6);
            e.step = num(7);
            e.display_len = number_width(e.min, e.max);
            break;
        case KW_STRING: {
            e.kind = Kind::string;
            e.min = num(4);
            e.max = num(5);
            if (auto f = positive(6, e.display_len); !f.text.empty()) return f;
            e.default_text = str(7);
            break;
        }
        case KW_CHOICE: {
            e.kind = Kind::choice;
            e.list = d_.find_list(tok(4).name);
            if (e.list == NONE) return fail("unknown liste");
            e.min = num(5);
            e.max = std::max(num(6), e.min);
            e.def = num(7);
            e.step = num(8);
            // A negative width asks for the number to be shown as well as the text. With -12 and a
            // range of 0..127, display_len is 12, number_width 3, and the column moves right by 4:
            // three digits and a space.
            const Value width = num(9);
            if (width < 0) {
                e.display_len = static_cast<Value>(-width);
                e.number_width = number_width(e.min, e.max);
                e.column = static_cast<std::uint8_t>(e.column + e.number_width + 1);
            } else {
                e.display_len = width;
            }
            break;
        }
        case KW_TABLE_N:
        case KW_TABLE_C: {
            const bool c = keyword == KW_TABLE_C;
            e.kind = c ? Kind::table_c : Kind::table_n;
            if (auto f = lookup(4, kind_is_scalar, e.ref); !f.text.empty()) return f;
            e.offset = num(5);
            Value count;
            if (auto f = positive(6, count); !f.text.empty()) return f;
            // TABLE/C has a list as parameter 7, so its range, default and step start at 8 instead
            // of 7.
            int p = 7;
            if (c) {
                e.list = d_.find_list(tok(7).name);
                if (e.list == NONE) return fail("unknown liste");
                p = 8;
            }
            e.min = num(p);
            e.max = std::max(num(p + 1), e.min);
            e.def = num(p + 2);
            e.step = num(p + 3);
            e.display_len = c ? num(p + 4) : number_width(e.min, e.max);
            // Every word starts at the default value. count is known to be positive here, thanks
            // to positive().
            e.words.assign(count, e.def);
            bytes += 2ull * count + charge::LINK;
            link_on = e.ref;
            link_kind = tok(4).prefix;
            break;
        }
        case KW_SEND:
            e.kind = Kind::send;
            if (auto f = lookup_message(4, e.ref); !f.text.empty()) return f;
            e.display_len = static_cast<Value>(e.label.size());
            break;
        case KW_RECEIVE:
        case KW_LOAD: {
            const bool load = keyword == KW_LOAD;
            e.kind = load ? Kind::load : Kind::receive;
            // Position of the buffer parameter. LOAD has a width and a default text before it,
            // RECEIVE just a message, so it is 6 or 5; the five values after it are laid out
            // alike.
            int p = 4;
            if (load) {
                if (auto f = positive(4, e.display_len); !f.text.empty()) return f;
                e.default_text = str(5);
                p = 6;
            } else {
                if (auto f = lookup_message(4, e.ref); !f.text.empty()) return f;
                e.display_len = static_cast<Value>(e.label.size());
                p = 5;
            }
            if (auto f = lookup(p, kind_is_words, e.buffer); !f.text.empty()) return f;
            e.offset = num(p + 1);
            e.def = num(p + 2);
            e.min = num(p + 3);
            e.max = num(p + 4);
            e.step = num(p + 5);
            bytes += charge::LINK;
            // The prefix of the buffer's name becomes the kind of the link made after the element
            // is stored.
            link_kind = tok(p).prefix;
            break;
        }
        case KW_SAVE:
            e.kind = Kind::save;
            if (auto f = positive(4, e.display_len); !f.text.empty()) return f;
            e.default_text = str(5);
            if (auto f = lookup_message(6, e.ref); !f.text.empty()) return f;
            break;
        default: return fail("missing keyword at the beginning of the line");
        }
        if (kind_is_bytes(e.kind)) {
            // The text is cut or padded with spaces to exactly display_len: with 8, "bank" gets
            // four spaces. default_text keeps its full length. STRING, LOAD and SAVE get
            // display_len through positive(); a negative one would turn into a huge size here.
            e.text = e.default_text.substr(0, static_cast<std::size_t>(e.display_len));
            e.text.resize(static_cast<std::size_t>(e.display_len), ' ');
            bytes += charge::text(e.default_text) + e.text.size() + 1;
        }
        if (!kind_is_bytes(e.kind) && !kind_is_table(e.kind) && e.kind != Kind::separator && e.kind != Kind::send &&
            e.kind != Kind::receive)
            e.value = e.def;
        bytes += charge::text(e.label) + opt_text(e.help);
        if (!take(bytes)) return fail("no memory left");
        const Index ei = add_element(std::move(e));
        d_.boxes[bi].entries.push_back(ei);
        // Taken only after add_element(), since adding may move the elements; e has been moved
        // from and must not be read any more.
        Element& added = d_.elements[ei];
        if (kind_is_table(added.kind)) {
            added.value = table_selection(d_, added);
            // Makes the table depend on the scalar that selects its entry. The prefix is recorded
            // as the kind, even when it is "@", unlike in link_references().
            link(link_on, link_kind, NONE, NONE, ei);
        } else if (added.kind == Kind::receive || added.kind == Kind::load) {
            // The direction is the reverse of the table case: the link sits on the new element and
            // the buffer is its dependent.
            link(ei, link_kind, NONE, NONE, added.buffer);
        }
        return ok();
    }

    // Both references belong to the caller and must outlive the Compiler.
    Description& d_;
    CompileLog& log_;
    std::vector<Open> stack_;
    const std::vector<Token>* t_ = nullptr;
    Index list_ = NONE;
    bool editor_defined_ = false;
    int line_ = 0;
};

}  // namespace

// Returns 1 on success and -1 on failure. d is filled in place and not cleared first; after a
// failure it still holds what the lines before the bad one defined, so it must not be used as a
// finished description.
int compile_description(const std::string& name, Description& d, CompileLog& log) {
    Compiler c(d, log);
    return c.run(description_path(name));
}

// Compiles text already in memory, with the same results. name is used as given, without a ".txt"
// being added: it appears in messages, and its directory is the base for INCLUDE.
int compile_description_text(std::string_view text, const std::string& name, Description& d, CompileLog& log) {
    Compiler c(d, log);
    return c.run_text(text, name);
}

}  // namespace patchedit::lang
