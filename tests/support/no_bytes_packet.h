// A request packet whose GetBytes answers null with a byte count, as a
// framework packet without a body does.
#ifndef TORIN_TEST_NO_BYTES_PACKET_H
#define TORIN_TEST_NO_BYTES_PACKET_H

#include "torin_packets/packets.h"

namespace torin_test {

class NoBytesPacket final : public RequestPacket {
  public:
    NoBytesPacket(int function_id, int length) : length_(length) {
        parts_.SetFunctionId(function_id);
    }

    PacketPart* GetPart(int index) override { return parts_.GetPart(index); }
    const void* GetBytes(int* length) override {
        if (length != nullptr) *length = length_;
        return nullptr;
    }

  private:
    torin_packets::MemoryRequestPacket parts_;
    int length_;
};

}  // namespace torin_test

#endif
