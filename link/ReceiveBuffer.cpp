#include "link/ReceiveBuffer.h"

namespace Receive {

void Append(std::string& buffer, const std::string& arrived) {
    buffer += arrived;
    if (buffer.size() > BufferCapacity)
        buffer.erase(0, buffer.size() - BufferCapacity);
}

} // namespace Receive
