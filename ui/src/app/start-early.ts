// Imported first by the entry, so that it runs before the modules of the page are evaluated.
import { startNotesEarly } from "@/lib/early-notes";

startNotesEarly(window.location.pathname);
