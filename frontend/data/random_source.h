// The random numbers of the sessions: the frame's generator gives 0..32767; tests script it.
#pragma once

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A number from 0 to 32767.
  virtual int Next() = 0;
};

// Always 0: for an exercise that is shown or edited but never shot, so it draws no numbers.
class ZeroRandom final : public RandomSource {
 public:
  int Next() override { return 0; }
};

// A number from 0 to n - 1 (n from 1 to 32768), each equally likely: draws above the largest
// multiple of n are drawn again. 0 for n below 1.
int DrawBelow(RandomSource& random, int n);
