// The payment options dialog's two choices over the access file's option bits: refuse a target
// or round the shooter's credit does not cover (bit 2), and charge per clay instead of per
// target (bit 4). Bit 1 (shooters pay) and every other bit stay as stored.
//
//   UserAccessFile access(app, nullptr);
//   PaymentChoice choice = ReadPaymentChoice(access);
//   choice.chargePerClay = true;
//   if (!ApplyPaymentChoice(access, choice)) warn();   // the header was not written
#pragma once
#include <cstdint>

#include "data/user_access_file.h"

struct PaymentChoice {
  bool refuseWithoutCredit = false;
  bool chargePerClay = false;
};

constexpr std::uint32_t kPaymentChoiceMask = kPayRefuseUncovered | kPayPerClay;

PaymentChoice ReadPaymentChoice(UserAccessFile& access);
std::uint32_t PaymentChoiceBits(const PaymentChoice& choice);
// True when the header took the choice.
bool ApplyPaymentChoice(UserAccessFile& access, const PaymentChoice& choice);
