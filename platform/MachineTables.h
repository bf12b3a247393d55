#pragma once

namespace plat {

// The statements that make every table of a machine's store; they leave existing tables as
// they are.
const char* machineTables();

}  // namespace plat
