#pragma once
// The expression calculator: evaluates expression nodes to 16-bit values.
//
// Expressions are prefix calls, one letter and its arguments in parentheses
// ("+(&a, 1)"), so a whole sysex message with computed addresses and
// checksums is written without infix syntax. Every result wraps to 16 bits
// (two's complement); -32768 / -1 gives -32768 and -32768 % -1 gives 0;
// shifts by 16 or more give 0 (-1 for an arithmetic right shift of a
// negative value), and a negative shift count shifts nothing.
//
// Status: 1 a value was produced, 0 evaluated but no value (`z`), negative
// an error: -1 a call without arguments (or a message nested too deep),
// -2 the wrong kind of element for p, :, ;, S, -3 the wrong number of
// arguments, -4 an index out of range, -5 division by zero, and -6 a change
// that leads back to an element still being recomputed (propagate.h). A node
// that fails keeps the value it had.

#include <string>
#include <vector>

#include "patchedit/lang/description.h"

namespace patchedit::lang {

inline constexpr char OPERATOR_LETTERS[] = "=+*-/%&|s!><tclrbBiyYI?.jJ:;zdSnmMpPv";
bool is_operator_letter(char c);

inline constexpr int CALC_NO_ARGUMENTS = -1, CALC_WRONG_KIND = -2, CALC_ARGUMENT_COUNT = -3,
                     CALC_RANGE = -4, CALC_DIVISION = -5, CALC_CYCLE = -6;

struct CalcResult {
    Value value = 0;
    int status = 1;
};

// The first failure since the user's last key, and the element being computed.
struct CalcError {
    int code = 0;
    Index element = NONE;
    void clear() { *this = CalcError{}; }
};

class Calculator {
public:
    explicit Calculator(Description& d) : d_(d) {}

    // Where evaluations are traced (the debug file), and whether in detail
    // (each call with its argument values) or only failures ("ERR").
    void set_trace(std::string* out, bool detailed) { trace_ = out; detailed_ = detailed; }
    std::string* trace() const { return detailed_ ? trace_ : nullptr; }

    // The element whose value is being computed, named by a failure.
    void set_computing(Index element) { computing_ = element; }
    CalcError& first_error() { return error_; }

    CalcResult evaluate(Index node);
    // The first item of an item list (a GLOBAL or CHGNUM expression).
    CalcResult evaluate_expression(Index items);
    // Every item in order; the status of the last one, or the first error.
    int evaluate_items(Index items);
    // The values of an item list, at most capacity of them (CHGBUF, string
    // and table rebuilds). Returns 1, or the first error.
    int build_values(Index items, std::vector<Value>& out, std::size_t capacity);

    Description& description() { return d_; }

private:
    CalcResult call(Node& n);
    CalcResult array_access(Node& n);
    CalcResult element_operator(Node& n);
    int slice_values(Node& n, std::vector<Value>& out, std::size_t capacity);
    void note_error(int code);

    Description& d_;
    std::string* trace_ = nullptr;
    bool detailed_ = false;
    Index computing_ = NONE;
    CalcError error_;
};

// 16-bit helpers shared with the transfer code.
Value wrap16(long v);
Value shift_left(Value x, int n);
Value shift_right(Value x, int n);  // arithmetic

}  // namespace patchedit::lang
