/*
 * Closes the descriptor once, marking it empty before the system call so that a failed close is
 * not repeated.
 */
#include "core/Posse.h"

#include <unistd.h>

namespace lumo {

bool TDescritor::Fechar() noexcept {
    if (FFd < 0) return true;
    return ::close(std::exchange(FFd, -1)) == 0;
}

}  // namespace lumo
