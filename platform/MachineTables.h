#pragma once

namespace plat {

// The statements that make every table of a machine's store; they leave existing tables as
// they are.
const char* machineTables();

class Store;
// Brings the tables of a store made by an earlier build to their present form (once; the store
// remembers its form).
void upgradeMachineTables(Store& store);

}  // namespace plat
