// SIGINT and SIGTERM become a stop request that the scan and the export see at
// their next poll; a second signal ends the process at once.
#pragma once

namespace korvan::cli {

void CatchInterrupts();
bool InterruptRequested();

}  // namespace korvan::cli
