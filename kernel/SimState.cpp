/*
 * Puts the clock, event, scan, run flags, replications and seeds back to their start values; the
 * future event list, the title and the model stay as they are.
 */
#include "kernel/SimState.h"

namespace tarven {

void ResetSimState() {
  TIME = 0.0;
  EndTime = 0.0;
  EV = 0;
  IEV = 0;
  EVP = 0;
  ENDSIMUL = false;
  EventActive = false;
  ScanNode = 0;
  ScanPass = 0;
  ScanDone = false;
  CurrentInstance = 0;
  TraceOn = false;
  QuitNow = false;
  RunMenuRequest = false;
  MenuMode = true;
  AtStart = true;
  RunCommand = ' ';
  ReplicationMode = false;
  StatsEachReplication = false;
  Replication = 1;
  ReplicationCount = 1;
  SeedTable = DefaultSeeds;
  RandomSeed = DefaultSeeds[0];
  // Left empty: the model's installation and initialization give it its flags again.
  NodeBlocked.clear();
}

}  // namespace tarven
