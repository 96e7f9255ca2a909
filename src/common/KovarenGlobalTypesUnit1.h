/*
 * Fixes the numeric codes of the shared states, and the layout of one counter record, for the code
 * that includes it. The enumerations are unscoped, so their entries are global names that convert
 * silently to integers, and a comparison between two different enumerations is not reliably
 * stopped by the compiler. Except in the long request list, the numbering follows from the order
 * of the entries alone, without a check. The record is a plain array: a local one holds
 * indeterminate values until it is filled or declared with empty braces.
 */
#pragma once

// Enumerations and records shared by every subsystem.

#include <array>
#include <cstdint>

// Which sides show lines of a DIY corpus.
enum TResultSource : std::uint8_t { rsNeitherDIY, rsLeftDIY, rsRightDIY, rsBothDIY };

// The marking and filter state of the two line grids.
enum TLinesFilterState : std::uint8_t {
    // The ordinals run from 0 here to 7 for lfsComparemode. A filter on the left is named in three
    // values (2, 3 and 6) and one on the right in three (4, 5 and 6), so a test against a single
    // value misses the others.
    lfsUnfilteredNoCheckboxes,
    lfsUnfiltered,
    lfsLeftfiltered,
    lfsLeftFilteredRightNoCheckboxes,
    lfsRightfiltered,
    lfsRightfilteredLeftNoCheckboxes,
    lfsBothfiltered,
    lfsComparemode,
};

// The state of the request state machine. Ordinals are contiguous from 0; the digits at the end
// of a name belong to the name and say nothing about its ordinal. Entries no flow enters (28, 48,
// 50, 60, 73, 74) are kept so that the others keep their ordinals.
enum TLastSearchMode : std::uint8_t {
    // A zero-initialised mode has this value, so the idle entry must stay first.
    lsmDoingNothing0,                                                  // 0
    lsmZeroResults99,                                                  // 1
    lsmNoMoreResults19,                                                // 2
    // The left side's seven steps are 3 to 9 in step order, so step k has ordinal 2 + k.
    lsmMainSearchTabLeftStep1Go1,                                      // 3
    lsmMainSearchTabLeftStep2CheckSearchTerm3,                         // 4
    lsmMainSearchTabLeftStep3SearchTermChecked5,                       // 5
    lsmMainSearchTabLeftStep4RequestingConcData7,                      // 6
    lsmMainSearchTabLeftStep5AllConcDataRetrieved9,                    // 7
    lsmMainSearchTabLeftStep6BuildingCardDisplay11,                    // 8
    lsmMainSearchTabLeftStep7CardDisplayCompleted13,                   // 9
    // The right side repeats those seven steps exactly 7 higher: step 4 is 6 on the left and 13
    // here.
    lsmMainSearchTabRightStep1Go2,                                     // 10
    lsmMainSearchTabRightStep2CheckSearchTerm4,                        // 11
    lsmMainSearchTabRightStep3SearchTermChecked6,                      // 12
    lsmMainSearchTabRightStep4RequestingConcData8,                     // 13
    lsmMainSearchTabRightStep5AllConcDataRetrieved10,                  // 14
    lsmMainSearchTabRightStep6BuildingCardDisplay12,                   // 15
    lsmMainSearchTabRightStep7CardDisplayCompleted14,                  // 16
    // Three entries only, so the offset of 7 between the sides does not carry on to this flow.
    lsmCompareCorpusTabStep1Go41,                                      // 17
    lsmCompareCorpusTabStep2CheckSearchTerm44,                         // 18
    lsmCompareCorpusTabStep3SearchTermChecked46,                       // 19
    // Here the sides lie 2 apart, not 7: 20 and 21 for the left, 22 and 23 for the right.
    lsmResultsTabLoadMoreLeftStep1RequestingConcData15,                // 20
    lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17,                 // 21
    lsmResultsTabLoadMoreRightStep1RequestingConcData16,               // 22
    lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18,                // 23
    lsm1CollocationsTabGetMoreCollocationsStep1Go31,                   // 24
    lsm1CollocationsTabGetMoreCollocationsStep2Collected30,            // 25
    lsm1AssocoatesTabGetMoreAssociatesStep1Go32,                       // 26
    lsm1AssocoatesTabGetMoreAssociatesStep2Collected33,                // 27
    lsmHistoryTabMainSearchSendtoLeftStep1Go22,                        // 28
    lsmHistoryTabMainSearchSendToRightStep1Go20,                       // 29
    lsmHistoryTabMultiSearchSendtoLeftStep1Go54,                       // 30
    lsmHistoryTabMultiSearchSendToRightStep1Go83,                      // 31
    lsmHistoryTabMultiSearchSendToRightStep2Collect84,                 // 32
    lsmHistoryTabMultiSearchSendToRightStep3Collected85,               // 33
    lsmHistoryTabWordListSearchSendtoLeftStep1Go58,                    // 34
    // The later steps of this flow are not next to it: step 2 is 49 and step 3 is 52.
    lsmHistoryTabWordListSearchSendToRightStep1Go77,                   // 35
    lsmResearchToolsMultiSearchLeftStep1Go51,                          // 36
    lsmResearchToolsMultiSearchRightStep1Go81,                         // 37
    lsmResearchToolsWordlistSearchLeftStep1Go55,                       // 38
    lsmResearchToolsWordlistSearchRightStep1Go75,                      // 39
    lsmResearchToolsWordlistFrequenciesAllGo59,                        // 40
    lsmResearchToolsWordlistFrequenciesOneGo57,                        // 41
    lsmResearchToolsWordlistFrequenciesforCorpusOneGo577,              // 42
    lsmResearchToolsWordlistPlotsGo,                                   // 43
    // This entry and the next both say Step2; Collect and Collected tell them apart, as they do
    // for the right side at 46 and 47.
    lsmResearchToolsWordlistSearchLeftStep2Collect56,                  // 44
    lsmResearchToolsWordlistSearchLeftStep2Collected588,               // 45
    lsmResearchToolsWordlistSearchRightStep2Collect76,                 // 46
    lsmResearchToolsWordlistSearchRightStep2Collected777,              // 47
    CanDeleteMissingValue72,                                           // 48
    lsmHistoryTabWordListSearchSendToRightStep2Collect78,              // 49
    lsmHistoryTabMainSearchSendtoLeftStep2Completed24,                 // 50
    lsmHistoryTabMainSearchSendtoRightStep3Completed224,               // 51
    lsmHistoryTabWordListSearchSendToRightStep3Collected79,            // 52
    // This entry and the next name both the multiple search and the word list, so the mode alone
    // does not tell which of the two is being built.
    lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60,  // 53
    lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80, // 54
    // Right comes before left here, while the matching first steps are left 36 and right 37. The
    // distance from step 1 to step 2 is therefore 20 on the left and 18 on the right.
    lsmResearchToolsMultiSearchRightStep2Request82,                    // 55
    lsmResearchToolsMultiSearchLeftStep2Request52,                     // 56
    lsmResearchToolsMultiSearchFrequencies53,                          // 57
    lsmResearchToolsMultiSearchPlots,                                  // 58
    // Step 2 of a flow whose step 1 is 29 and step 3 is 51. A greater ordinal does not mean a
    // later step, so compare for equality and not by range.
    lsmHistoryTabMainSearchSendToRightStep2Build222,                   // 59
    CanDeleteMissingValue45,                                           // 60
    // These seven are in step order: the step is the ordinal less 60.
    lsmDIYCompareWithOnlineCorpusStep1Go,                              // 61
    lsmDIYCompareWithOnlineCorpusStep2Lookup,                          // 62
    lsmDIYCompareWithOnlineCorpusStep3Request,                         // 63
    lsmDIYCompareWithOnlineCorpusStep4RequestingConcData,              // 64
    lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved,               // 65
    lsmDIYCompareWithOnlineCorpusStep6BuildingResults,                 // 66
    lsmDIYCompareWithOnlineCorpusStep7Readyforlocal,                   // 67
    // Five entries in step order, where the step is the ordinal less 67.
    lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go,                   // 68
    lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect,              // 69
    lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected,            // 70
    lsmDIYMultiSearchCompareWithOnlineCorpusStep4Building,             // 71
    lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal,        // 72
    lsmDIYTextImportStart,                                             // 73
    lsmDIYTextImportCancel,                                            // 74
};
// An entry inserted or removed before the last one moves 74 and stops the build. Two entries
// swapped in between still pass, so the order itself needs care by hand.
static_assert(lsmNoMoreResults19 == 2 && lsmDIYTextImportCancel == 74);

// The kind of load-more request in progress.
enum TGetMoreCommand : std::uint8_t { gmcNotGetMore, gmcGetMoreConc, gmcGetMoreCollocations, gmcGetMoreAssociates };

// The reachability probe's result, as the connection state machine reads it.
enum TSimpleConnectionStatus : std::uint8_t {
    // Zero again means idle, so a zero-initialised status does not read as a success or a failure.
    scsDoingNothing,
    scsTryingtoConnect,
    scsConnectionSuccessful,
    scsConnectionFailed,
};

// Entry 0: the lines counted; entry k (1..51): those of them with priming feature k.
using featurearrayset = std::array<std::int32_t, 52>;
