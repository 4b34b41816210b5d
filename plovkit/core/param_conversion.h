#pragma once
// The parameter conversion a build works with: the current build's own conversion units, the
// older build's outside conversion library. Each build lists one unit of this layer that
// defines these.

#include <cstdint>

#include "U_vextypes.h"

namespace paramconv {

// The conversion's four arrays; they live as long as the library.
U_vextypes::pftrans_arr FloatRecord();
U_vextypes::ptrans_arr ByteRecord();
U_vextypes::ppara_arr ParamArray();
U_vextypes::pcalib_arr CalibArray();

// Float record into the board arrays; the set_param result code. `withMessages`: the
// conversion's own message variant.
int32_t ToBoard(bool withMessages);
// Board arrays back; the get_param result code. The float record is rebuilt by
// FromBoardFinish, which the form runs after its report (a no-op where FromBoard does it).
int32_t FromBoard(bool withMessages);
void FromBoardFinish();
// Releases the conversion at the form's close.
void Release();
// The conversion's own window, where it has one (the explorer's View menu opens it).
void ShowWindow();

}  // namespace paramconv
