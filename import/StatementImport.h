#pragma once
// The statement import's widget-free part: the statement record, category paths, the CSV and
// text, QIF and OFX readers, the conversion of records to candidates and the duplicate rule.
#include "CategoryPaths.h"
#include "CsvReader.h"
#include "DuplicateRule.h"
#include "OfxReader.h"
#include "QifReader.h"
#include "StatementCommit.h"
#include "StatementConversion.h"
#include "StatementRecord.h"
#include "StatementSummary.h"
#include "StatementText.h"
#include "StatementValues.h"
