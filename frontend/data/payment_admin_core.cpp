/*
 * Translates between the stored payment option bits and the dialog's two choices, in both
 * directions.
 */
#include "data/payment_admin_core.h"

PaymentChoice ReadPaymentChoice(UserAccessFile& access) {
  const std::uint32_t options = access.GetPaymentOptions();
  PaymentChoice choice;
  choice.refuseWithoutCredit = (options & kPayRefuseUncovered) != 0;
  choice.chargePerClay = (options & kPayPerClay) != 0;
  return choice;
}

std::uint32_t PaymentChoiceBits(const PaymentChoice& choice) {
  return (choice.refuseWithoutCredit ? std::uint32_t{kPayRefuseUncovered} : 0u) |
         (choice.chargePerClay ? std::uint32_t{kPayPerClay} : 0u);
}

bool ApplyPaymentChoice(UserAccessFile& access, const PaymentChoice& choice) {
  // The mask names both choice bits, so a choice switched off is passed as a 0 to store, not
  // merely left out.
  return access.SetPaymentOptions(PaymentChoiceBits(choice), kPaymentChoiceMask);
}
