// SetStartCode of the recording stand-in, left out of the stand-in that lacks an entry.
#include "lumivar.h"
#include "recording_library.h"

LUMIVAR_API int32_t LUMIVAR_CALL SetStartCode(int32_t startCode) {
  return RecordBoxedCall(recorded::Export::SetStartCode, startCode);
}
