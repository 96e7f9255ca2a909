#pragma once

// The corpus builder: snapshot, staging, indexing into the DIY corpus tables, restore.
