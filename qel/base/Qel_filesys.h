// The file-system unit: file names and paths, file times and sizes, copying, deleting and the
// trash, write probes and drives, file scans, the registry, the environment and the machine,
// password invention, whole text files and the ASC table header, and the save dialog.
#pragma once

#include "qel/base/Qel_filesys/ascheader.h"
#include "qel/base/Qel_filesys/copying.h"
#include "qel/base/Qel_filesys/deleting.h"
#include "qel/base/Qel_filesys/drives.h"
#include "qel/base/Qel_filesys/filetimes.h"
#include "qel/base/Qel_filesys/machine.h"
#include "qel/base/Qel_filesys/names.h"
#include "qel/base/Qel_filesys/password.h"
#include "qel/base/Qel_filesys/probing.h"
#include "qel/base/Qel_filesys/registry.h"
#include "qel/base/Qel_filesys/savedialog.h"
#include "qel/base/Qel_filesys/scans.h"
#include "qel/base/Qel_filesys/textfiles.h"
#include "qel/base/Qel_filesys/unit.h"
