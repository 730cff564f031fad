// The tone: Beep queues notes, and a driver on the timer interrupt plays them
// through timer channel 2 and the speaker gate while the caller goes on.
#pragma once

#include <array>
#include <cstdint>

#include "errors/runtime_error.h"
#include "hardware/address.h"
#include "pc/machine.h"

namespace kn::console {

struct NoteRecord {
  uint8_t kind = 0;
  uint16_t length = 0;   // fast-timer periods the note sounds
  uint16_t divisor = 0;  // the count for timer channel 2
  friend bool operator==(const NoteRecord&, const NoteRecord&) = default;
};

inline constexpr uint8_t kNoteKind = 1;

// The note queue: a ring of bytes holding 5-byte records (kind, then length
// and divisor, each low byte first). 192 is no multiple of 5, so a record may
// wrap round the end of the ring.
class NoteQueue {
 public:
  static constexpr int kCapacity = 192;
  static constexpr int kRecordSize = 5;
  // A record is taken only while the ring holds this many bytes or fewer.
  static constexpr int kAcceptLimit = kCapacity - kRecordSize;

  bool HasRoom() const { return held_ <= kAcceptLimit; }
  // False, and nothing stored, when there is no room.
  bool Push(const NoteRecord& note);
  // The oldest record; only while one is held.
  NoteRecord Pop();
  void Clear();

  int held() const { return held_; }
  const std::array<uint8_t, kCapacity>& bytes() const { return bytes_; }

 private:
  void PutByte(uint8_t value);
  uint8_t TakeByte();

  std::array<uint8_t, kCapacity> bytes_{};
  int head_ = 0;  // the next byte to take
  int held_ = 0;
};

class SoundDriver {
 public:
  explicit SoundDriver(pc::Machine& machine);
  SoundDriver(const SoundDriver&) = delete;
  SoundDriver& operator=(const SoundDriver&) = delete;

  // Queues a note and returns at once; errors are run-time errors.
  // `duration` is in BIOS ticks; frequency 0 is a rest.
  void Beep(uint16_t frequency, float duration, errors::CallSite where = errors::CallSite::Here());
  // Speaker off, queue emptied, timer vector and PIT channel 0 restored.
  void Stop();
  // The driver is installed on the timer vector.
  bool running() const { return running_; }

 private:
  void Start();
  void Halt();
  void OnTimerInterrupt();

  pc::Machine& machine_;
  hardware::FarPtr handler_;           // where the driver sits, for the timer vector
  hardware::FarPtr previous_handler_;  // the vector it replaced
  NoteQueue queue_;
  // Shared with the interrupt: written by Beep only with interrupts disabled.
  uint8_t notes_waiting_ = 0;  // queued and not yet started
  uint16_t periods_left_ = 0;  // of the sounding note
  uint8_t periods_to_bios_tick_ = 0;
  bool running_ = false;
};

}  // namespace kn::console
