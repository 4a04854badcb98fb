// Text commands that set up and steer the emulated unit, for tests and the demonstration
// (the stand-in D2XX library exports them as SimUnitControl):
//   set <key> <value>        unit settings (firmware, second, bootloader, bootloader-short, power,
//                            status-length, status-bits, imager1, imager2, imager-fw1, imager-fw2,
//                            calibration1, calibration2, chip1, chip2, page-size, flash-capacity,
//                            flash-short, program-page-size, acoustic, level, devices, serial,
//                            description, device-id, eeprom-serial, eeprom-description)
//   store <path>             keep the memories in this file (loaded when it exists)
//   fault <name> [value]     silent 0|1, drop <byte>, length <byte>, truncate <bytes>,
//                            error <type> <count>, disconnect <type>, stuck 0|1 (memory writes
//                            acknowledged but not kept), corrupt <count> (program-memory reads
//                            with a byte changed), nofirmware 0|1 (an imager programmed reports
//                            no firmware), unplug, reconnect, clear
//   calibration seed         the unit's own "VKC" and "VKI" blocks written into its memories
//   spot <head> <8 bytes> [at <tick>]
//                            a spot report of head 1 or 2 (hexadecimal bytes) at the next tick,
//                            or once the flight clock has reached the tick
//   spot <head> xy <x> <y> [at <tick>]
//                            a small spot centred at (x/2, y/2) of the head's imager frame, in
//                            the corner form of its imager type (356 x 292 for type 2, else
//                            640 x 480)
//   call                     the shooter's call heard at the next tick
//   hold <head> <0|1>        while 1 the end of the head's flight is not reported (a test keeps
//                            what a shot showed); once 0 it is, at the next tick
//   power <0|1>              external power switched
//   inject <bytes>           raw bytes from the unit (hexadecimal)
//   log [clear]              the commands received, one per line: type then payload, hexadecimal
//   batches [clear]          "batches=.. median=.. p99=.. max=.. fewest=..": how late frame batches
//                            came after the tick that asked for them (microseconds) and the fewest
//                            frames still queued when one came
//   state                    "motion=.. mode=.. servo1=.. servo2=.. laser=.. tick=.. boot=.. threshold=..
//                            queued=.. played=..", the last two per head
//   programs                 "controller=.. imager1=.. imager2=..": the CRC-32 of each program
//                            memory (a test sees whether a programming touched one)
//   reset                    default settings, no faults, fresh memories (file kept)
// The answer begins with "ok" or "error".
#pragma once

#include <string>
#include <vector>

#include "bridge.h"

namespace simunit {

std::string Control(Bridge& bridge, const std::string& command);

// The commands of a "log" answer, one a line, without the answer's leading "ok".
std::vector<std::string> LogLines(const std::string& answer);

}  // namespace simunit
