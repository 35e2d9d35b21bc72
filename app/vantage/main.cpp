#include "engine/core/Log.h"
int main() { Engine::Log::Info("vantage"); return 0; }
