#pragma once

#include <QString>

// The folder a command-line download writes into, made when missing as `mkdir -p` makes it.

// Why the folder can neither be used nor made, naming it; empty when it is a folder or can be
// made (the nearest folder above it that is there takes new entries). Touches nothing, so that a
// command line that fails later (its login, say) leaves no folder behind.
QString DownloadFolderProblem(const QString& folder);

// Makes the folder and the missing folders above it. Throws FileError with the system's reason.
void MakeDownloadFolder(const QString& folder);
