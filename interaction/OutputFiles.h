#pragma once
// The three output files in the working directory and their console windows.
//   "$CON1" standard output: statistics report, frequency tables
//   "$CON2" trace
//   "$CON3" report: named, never written

#include <string>
#include <vector>

#include "base/StateRegistry.h"
#include "interaction/TextFile.h"

namespace tarven {

struct OutputFilesState {
  TextFile StandardOutputFile;
  std::string StandardOutputName = "$CON1";
  TextFile TraceFile;
  std::string TraceFileName = "$CON2";
  std::string ReportFileName = "$CON3";
};

// Assigning a fresh one closes the files (ResetProcessState).
inline OutputFilesState OutputFiles;
inline const StateRegistration OutputFilesReset{StateLevel::Interaction, "OutputFilesState",
                                                [] { OutputFiles = {}; }};

inline TextFile& StandardOutputFile = OutputFiles.StandardOutputFile;
inline std::string& StandardOutputName = OutputFiles.StandardOutputName;
inline TextFile& TraceFile = OutputFiles.TraceFile;
inline std::string& TraceFileName = OutputFiles.TraceFileName;
inline std::string& ReportFileName = OutputFiles.ReportFileName;

void OutputConsoleStart();
void DeleteOutputFiles();
void CreateOutputWindows();

// Show a closed output file in its console and wait for the status window's
// OK. A file too large for the console is offered for saving elsewhere.
void ShowStandardOutput(const std::string& fileName);
void ShowTraceOutput(const std::string& fileName);

// Makes the trace file ready for a running trace: created if missing,
// otherwise opened for appending.
void OpenTraceForRun();

// Reads a Windows-1252 text file into UTF-8 lines (CR LF, LF or CR ends).
std::vector<std::string> ReadTextLines(const std::string& fileName);

// Moves a file, by a copy where a rename cannot cross file systems; the
// original goes only once the copy is whole. Throws IOError.
void MoveFile(const std::string& from, const std::string& to);

}  // namespace tarven
