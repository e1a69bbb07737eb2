// Shared by every page test: on a busy machine a view may take seconds to settle, so the
// queries that wait for one wait up to 10 s before they count as failed.
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 10_000 });
