// Moving between pages, boxes and fields, the edit history, and moving or
// resizing boxes.
#include <algorithm>
#include <cstdlib>

#include "patchedit/editor/editor.h"

namespace patchedit::editor {

using namespace patchedit::lang;
namespace key = shared::screen::key;

Editor::Editor(Description& d, Calculator& calc, Propagator& prop, transfer::PatchIo& io,
               shared::screen::Screen& screen, const shared::config::ConfigBlock& config, EditorHooks hooks)
    : d_(d), calc_(calc), prop_(prop), io_(io), screen_(screen), config_(config), hooks_(std::move(hooks)) {}

// The current value is a position in the editor's page order, while the result is an index into
// d_.pages; the two must not be mixed. Clamping keeps an out-of-range position on a real page:
// with 4 pages, 9 gives the last one.
Index Editor::page_index() const {
    const auto& pages = d_.editor.pages;
    if (pages.empty()) return NONE;
    return pages[std::clamp<int>(d_.editor.current, 0, static_cast<int>(pages.size()) - 1)];
}

// The result may be a multibox, whose entries are boxes, not elements. Code that wants fields must
// go through field_box.
Index Editor::box_index() const {
    const Index p = page_index();
    if (p == NONE || d_.pages[p].boxes.empty()) return NONE;
    const Page& pg = d_.pages[p];
    return pg.boxes[std::clamp<int>(pg.current, 0, static_cast<int>(pg.boxes.size()) - 1)];
}

// Resolves a multibox to its chosen sub-box, one level deep, so the entries of the result are
// taken as elements.
Index Editor::field_box() const {
    const Index b = box_index();
    if (b == NONE || !d_.boxes[b].is_multibox()) return b;
    const Box& mb = d_.boxes[b];
    // Mended: a sub-box index out of range shows (and edits) nothing.
    if (mb.current < 0 || static_cast<std::size_t>(mb.current) >= mb.entries.size()) return NONE;
    return mb.entries[mb.current];
}

// NONE also covers a current entry that is a separator, which happens when set_field found nothing
// else in the box.
Index Editor::field_element() const {
    const Index b = field_box();
    if (b == NONE || d_.boxes[b].entries.empty()) return NONE;
    const Box& box = d_.boxes[b];
    const Index e = box.entries[std::clamp<int>(box.current, 0, static_cast<int>(box.entries.size()) - 1)];
    return d_.elements[e].kind == Kind::separator ? NONE : e;
}

void Editor::propagate(Index e, int flags) {
    prop_.propagate(e, flags);
}

// The value is stored before propagation, so whatever is worked out from the special element
// starts from the new value.
void Editor::set_special(Index special, int value) {
    d_.elements[special].value = static_cast<Value>(value);
    propagate(special, mode_flags());
}

void Editor::start() {
    view_ = View::main;
    history_.fill(Place{});
    history_write_ = history_read_ = 0;
    message_.clear();
    if (d_.editor.start_message != NONE) io_.send_message(d_.editor.start_message);
    enter_page(0);
}

// Moves cascade from page to box to field, each level sending its entry message before its special
// element is set. Page numbers wrap both ways: with 4 pages, -1 becomes (-1 + 4) % 4 = 3 and 4
// becomes 0.
void Editor::enter_page(int page) {
    const int n = static_cast<int>(d_.editor.pages.size());
    if (n == 0) return;
    d_.editor.current = static_cast<Value>(((page % n) + n) % n);
    const Page& p = d_.pages[page_index()];
    if (p.entry_message != NONE) io_.send_message(p.entry_message);
    set_special(SPECIAL_PAGE, d_.editor.current);
    // Each page keeps its own current box, so coming back to a page returns to the box last used
    // there.
    enter_box(p.current);
}

void Editor::enter_box(int box) {
    const Index p = page_index();
    if (p == NONE) return;
    Page& pg = d_.pages[p];
    const int n = static_cast<int>(pg.boxes.size());
    if (n == 0) return;  // mended: a page without boxes has nothing to move to
    pg.current = static_cast<Value>(((box % n) + n) % n);
    const Box& b = d_.boxes[box_index()];
    if (b.entry_message != NONE) io_.send_message(b.entry_message);
    set_special(SPECIAL_BOX, pg.current);
    const Index fb = field_box();
    if (fb != NONE) set_field(d_.boxes[fb].current, 1);
}

// The direction only matters when the wrapped field is a separator. With field, separator, field,
// asking for 1 lands on 2 going forward and on 0 going back.
void Editor::set_field(int field, int direction) {
    const Index fb = field_box();
    if (fb == NONE) return;
    Box& b = d_.boxes[fb];
    const int n = static_cast<int>(b.entries.size());
    if (n == 0) return;
    int f = ((field % n) + n) % n;
    // Separators are never current; a box of separators only has no field.
    for (int tries = 0; tries < n && d_.elements[b.entries[f]].kind == Kind::separator; ++tries)
        f = (((f + direction) % n) + n) % n;
    b.current = static_cast<Value>(f);
    set_special(SPECIAL_VAR, f);
}

// The history is a ring of 50 places. A place equal to the one written just before is not recorded
// again, so repeated calls without a move cost no slots.
void Editor::push_history() {
    const Place here{d_.editor.current, page_index() == NONE ? -1 : d_.pages[page_index()].current,
                     field_box() == NONE ? -1 : d_.boxes[field_box()].current};
    const Place& prev = history_[(history_write_ + 49) % 50];
    if (prev.page == here.page && prev.box == here.box && prev.field == here.field) return;
    history_[history_write_] = here;
    history_read_ = history_write_;
    history_write_ = (history_write_ + 1) % 50;
    // The slot after the newest place is reset, which parts the newest from the oldest once the
    // ring is full. At most 49 recorded places therefore remain.
    history_[history_write_] = Place{};
}

// A place with a negative page ends the walk and leaves the read position as it was. Adding 50
// keeps the remainder positive: from slot 0, a step of -1 gives 49.
void Editor::history_step(int direction) {
    const int to = (history_read_ + direction + 50) % 50;
    const Place p = history_[to];
    if (p.page < 0) return;
    history_read_ = to;
    // Page and box are entered only when they differ from the current ones, so a step within one
    // box sends no entry messages again.
    if (p.page != d_.editor.current) enter_page(p.page);
    if (page_index() != NONE && p.box != d_.pages[page_index()].current) enter_box(p.box);
    if (p.field >= 0) set_field(p.field, 1);
}

// Scores each other box by its distance in the key's direction plus its sideways offset, and
// enters the lowest. On a tie the earlier box in the page wins.
void Editor::nearest_box(KeyCode key) {
    const Index p = page_index();
    const Index qi = box_index();
    if (p == NONE || qi == NONE) return;
    // A multibox is measured by its chosen sub-box, since that is the one with the fields in use.
    auto geometry = [&](Index b) -> const Box& {
        const Box& box = d_.boxes[b];
        if (box.is_multibox() && box.current >= 0 && static_cast<std::size_t>(box.current) < box.entries.size())
            return d_.boxes[box.entries[box.current]];
        return box;
    };
    const Box& q = geometry(qi);
    int r = q.y + 1;
    // Sideways moves aim at the row of the current field, not the middle of the box, so a tall box
    // can lead to different neighbours.
    if (Index e = field_element(); e != NONE) r = d_.elements[e].row;
    const Page& pg = d_.pages[p];
    int best = -1, best_score = 20000;
    for (std::size_t i = 0; i < pg.boxes.size(); ++i) {
        if (pg.boxes[i] == qi) continue;
        const Box& b = geometry(pg.boxes[i]);
        int gap, mis;
        if (key == key::CTRL_DOWN || key == key::CTRL_UP) {
            // Touching boxes have a gap of 1: one at y 3 with height 5 and one at y 8 give 8 - 3 -
            // 5 + 1. Boxes that overlap in this direction give 0 or less and are passed over.
            gap = key == key::CTRL_DOWN ? b.y - q.y - q.h + 1 : q.y - b.y - b.h + 1;
            mis = std::abs(b.x + b.w / 3 - q.x - q.w / 3);
        } else {
            gap = key == key::CTRL_RIGHT ? b.x - q.x - q.w + 1 : q.x - b.x - b.w + 1;
            mis = std::abs(b.y + (b.h - 1) / 2 - r);
        }
        if (gap <= 0) continue;
        if (gap + mis < best_score) {
            best_score = gap + mis;
            // This is the position within the page, as enter_box expects, not the box index.
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) enter_box(best);
}

void Editor::move_box(KeyCode key) {
    // Inside a multibox the chosen sub-box is what moves. The multibox itself is left alone, even
    // when its sub-box index is out of range.
    Index bi = field_box();
    if (bi == NONE) bi = box_index();
    if (bi == NONE || d_.boxes[bi].is_multibox()) return;
    Box& b = d_.boxes[bi];
    const int dx = key == key::ALT_LEFT ? -1 : key == key::ALT_RIGHT ? 1 : 0;
    const int dy = key == key::ALT_UP ? -1 : key == key::ALT_DOWN ? 1 : 0;
    // Boxes stay inside the page area: columns 0..79, rows 3..46 as drawn.
    if (resizing_) {
        // Resizing keeps the top left corner and leaves the elements where they are. A box at x 70
        // grows to width 10 at most.
        b.w = static_cast<std::uint8_t>(std::clamp(b.w + dx, 2, 80 - b.x));
        b.h = static_cast<std::uint8_t>(std::clamp(b.h + dy, 2, 44 - b.y));
    } else {
        const int nx = std::clamp(b.x + dx, 0, std::max(0, 80 - b.w));
        const int ny = std::clamp(b.y + dy, 0, std::max(0, 44 - b.h));
        // Elements hold page coordinates, so they shift by the distance the box really moved, not
        // by the key's step. At x 0, a step left gives mx 0 and the fields stay put too.
        const int mx = nx - b.x, my = ny - b.y;
        b.x = static_cast<std::uint8_t>(nx);
        b.y = static_cast<std::uint8_t>(ny);
        for (Index e : b.entries) {
            d_.elements[e].column = static_cast<std::uint8_t>(d_.elements[e].column + mx);
            d_.elements[e].row = static_cast<std::uint8_t>(d_.elements[e].row + my);
        }
    }
}

}  // namespace patchedit::editor
