// A stereo mix buffer whose end joins its start: whatever rings on past the last
// frame is added back at the top, so the music loops without a seam.
#pragma once

#include <vector>

namespace assetgen {

class LoopBus {
 public:
  explicit LoopBus(int frames) : left_(static_cast<std::size_t>(frames), 0.0), right_(left_) {}

  int frames() const { return static_cast<int>(left_.size()); }
  // frame may be anywhere; it is taken modulo the loop length.
  void add(long frame, double l, double r) {
    const long n = frames();
    const long i = ((frame % n) + n) % n;
    left_[static_cast<std::size_t>(i)] += l;
    right_[static_cast<std::size_t>(i)] += r;
  }
  void addPanned(long frame, double v, double pan) {
    add(frame, v * gainLeft(pan), v * gainRight(pan));
  }

  double left(long i) const { return left_[static_cast<std::size_t>(i)]; }
  double right(long i) const { return right_[static_cast<std::size_t>(i)]; }

  // Constant-power pan law, pan from -1 (left) to +1 (right).
  static double gainLeft(double pan);
  static double gainRight(double pan);

 private:
  std::vector<double> left_, right_;
};

}  // namespace assetgen
