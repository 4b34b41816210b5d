// Whole exchanges with one board: each runs every step of one command on the wire and returns a
// result record. What a caller shows or traces between the steps it does in the step sink, which
// hears of each step in the order of the exchange.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "linkvex.h"

namespace boardcore {

// Where an exchange ended.
enum class Stage { Done, Request, Handshake, Data, Confirmation };

struct ExchangeResult {
    int32_t code = 0;  // the exchange's result: the confirmation's code, or the failure's
    Stage stage = Stage::Done;
};

// The steps a sink hears of: a request or data block written (its bytes), a request that could
// not be written (the transport's code; the pipe is purged after the sink has heard of it), the
// data written (the last block's result), the confirmation read (its code).
enum class Step { RequestSent, RequestFailed, BlockSent, DataSent, Confirmation };
using StepSink = std::function<void(Step step, const uint8_t* bytes, uint32_t size, int32_t code)>;

// The firmware-7 board or standard set write (0x77 or 0x78): bytes 52 and 53 of `params` take
// the set's checksum, the request announces it, the board's handshake, the 256 bytes in four
// packets, the board's confirmation (read with a time-out of 1500 ms, after which the USB
// time-out is 500 ms). Codes: the confirmation's (-2773 confirmed) or its failure; -2788 the
// request could not be written; -2785 the board refused the request; a block's transport code.
ExchangeResult WriteParameterSet(RvUSB_Device handle, std::array<uint8_t, 256>& params,
                                 bool standardSet, const StepSink& sink = {});

// The firmware-7 probe write (0x37): bytes 52 and 53 of `params` take the set's checksum, the
// request announces it (the answer block is emptied first), the board's handshake, the 256 bytes
// in four packets, the board's confirmation (read with a time-out of 1000 ms, after which the USB
// time-out is 500 ms). Codes: the confirmation's (-2773 confirmed) or its failure; the request's
// transport code; -2784 the board refused the request; a block's transport code.
ExchangeResult WriteProbeSet(RvUSB_Device handle, std::array<uint8_t, 256>& params,
                             const StepSink& sink = {});

}  // namespace boardcore
