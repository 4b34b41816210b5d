// The board commands both builds' exports run: the whole exchange in the core, shown by the
// service form as its buttons show it. The caller holds the board's lock and the form's.
#pragma once

class TMainForm;

namespace sdkboard {

// The board or standard set read of the selected board by its protocol.
void ReadBoardSet(TMainForm& form, bool standardSet);

// The calibration read or write of the selected board by its protocol; the write sends the
// calibration record of the form's fields.
void ReadCalibration(TMainForm& form);
void WriteCalibration(TMainForm& form);

// The board or standard set write of each selected board by its protocol (the standard set
// write asks before each board), and the probe write of the selected board, of the values of
// the form's fields.
void WriteBoardSet(TMainForm& form, bool standardSet);
void WriteProbeSet(TMainForm& form);

}  // namespace sdkboard
