#pragma once
// The editor's 28 parameters: their names, ranges, screen columns and help lines.
//
// The order is record_unpack's (bank_instrument.h): modulator A V E K Mu S Lv
// At Dc Su Rl W (0-11), carrier the same (12-23), then F C V Tr (24-27).

#include <string>

#include "shared/fm/bank_instrument.h"

namespace fmedit {

inline constexpr int PARAMETERS = shared::fm::FM_PARAMETERS;  // 28
inline constexpr int LAST_PARAMETER = PARAMETERS - 1;
inline constexpr int LAST_INSTRUMENT = shared::fm::FM_BANK_SIZE - 1;  // 130
inline constexpr int TR = 27;                                        // the transposition

struct ParameterInfo {
    const char* name;
    int min;
    int max;
    int column;  // first screen column of the value
    int width;   // characters: 1, 2, or 3 for the signed transposition
};

const ParameterInfo& parameter_info(int parameter);
int clamp_parameter(int parameter, int value);

// The help line shown under the list for the parameter.
const char* parameter_help(int parameter);

// What the current instrument is at this parameter: "sound 12", "bass drum",
// and for the two drum pairs the drum the parameter's operator plays.
std::string instrument_label(int instrument, int parameter);

}  // namespace fmedit
