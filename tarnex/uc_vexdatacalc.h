#pragma once
// The channel object of the measurement system: channel data with its raw-data file and the
// probe description it writes into and reads from file headers.

#include <string>

#include "uc_vexdata.h"

class o_header;

class Tvexdatacalc : public Tvexdata {
public:
    Tvexdatacalc() = default;

    std::string charawdat;  // the slot's raw-data file of the current measurement

    // Adds the probe items of this channel's slot ("Bid", "Devid", "B<slot>_..." items).
    void write_probeheader(o_header& file_tc);
    // Reads them back from *pposi on; a slot above 2 leaves the channel without a board.
    void read_probeheader(o_header& file_tc, int* pposi);
};
