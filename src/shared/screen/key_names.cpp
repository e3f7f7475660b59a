/*
 * Translates between key names and key codes by searching one constant table from the front, in
 * either direction. A miss gives NO_KEY or an empty view, which a caller has to test for before
 * using the result. The names and the span handed out point at static data and stay valid for the
 * whole run.
 */
#include "shared/screen/key_names.h"

#include <array>

namespace shared::screen {
namespace {

// The size is written out: an entry too many fails to compile, but one too few leaves a last entry
// with an empty name and code 0, which an empty search string would then match.
constexpr std::array<KeyName, 99> NAMES = {{
    {"UP", 328},      {"DOWN", 336},    {"RIGHT", 333},   {"LEFT", 331},    {"^UP", 397},
    {"^DOWN", 401},   {"^RIGHT", 372},  {"^LEFT", 371},   {"aUP", 408},     {"aDOWN", 416},
    {"aRIGHT", 413},  {"aLEFT", 411},   {"PGUP", 329},    {"PGDOWN", 337},  {"^PGUP", 388},
    {"^PGDOWN", 374}, {"aPGUP", 409},   {"aPGDOWN", 417}, {"INS", 338},     {"DEL", 339},
    {"BACKSP", 520},  {"END", 335},     {"HOME", 327},    {"ENTER", 13},    {"^INS", 402},
    {"^DEL", 403},    {"^BACKSP", 639}, {"^END", 373},    {"^HOME", 375},   {"^ENTER", 10},
    {"ESC", 27},      {"TAB", 9},       {"BACKTAB", 271}, {"F1", 315},      {"F2", 316},
    {"F3", 317},      {"F4", 318},      {"F5", 319},      {"F6", 320},      {"F7", 321},
    {"F8", 322},      {"F9", 323},      {"F10", 324},     {"F11", 389},     {"F12", 390},
    {"^F1", 350},     {"^F2", 351},     {"^F3", 352},     {"^F4", 353},     {"^F5", 354},
    {"^F6", 355},     {"^F7", 356},     {"^F8", 357},     {"^F9", 358},     {"aF1", 360},
    {"aF2", 361},     {"aF3", 362},     {"aF4", 363},     {"aF5", 364},     {"aF6", 365},
    {"aF7", 366},     {"aF8", 367},     {"aF9", 368},     {"MACRO0", 385},  {"MACRO1", 376},
    {"MACRO2", 377},  {"MACRO3", 378},  {"MACRO4", 379},  {"MACRO5", 380},  {"MACRO6", 381},
    {"MACRO7", 382},  {"MACRO8", 383},  {"MACRO9", 384},  {"aA", 286},      {"aB", 304},
    {"aC", 302},      {"aD", 288},      {"aE", 274},      {"aF", 289},      {"aG", 290},
    {"aH", 291},      {"aI", 279},      {"aJ", 292},      {"aK", 293},      {"aL", 294},
    {"aM", 306},      {"aN", 305},      {"aO", 280},      {"aP", 281},      {"aQ", 272},
    {"aR", 275},      {"aS", 287},      {"aT", 276},      {"aU", 278},      {"aV", 303},
    {"aW", 273},      {"aX", 301},      {"aY", 277},      {"aZ", 300},
}};

}  // namespace

std::span<const KeyName> key_names() { return NAMES; }

KeyCode key_code_of(std::string_view name) {
    // Whole names are compared, never beginnings: "aF" is Alt+F, 289, while "aF1" is 360.
    for (const KeyName& k : NAMES)
        if (k.name == name) return k.code;
    return NO_KEY;
}

std::string_view key_name_of(KeyCode code) {
    // Codes without an entry, such as a plain 'a' (97) or Shift+F1 (340), fall through to the
    // empty view.
    for (const KeyName& k : NAMES)
        if (k.code == code) return k.name;
    return {};
}

}  // namespace shared::screen
