import {
  Menubar,
  MenubarCheckboxItem,
  MenubarContent,
  MenubarItem,
  MenubarLabel,
  MenubarMenu,
  MenubarRadioGroup,
  MenubarRadioItem,
  MenubarSeparator,
  MenubarShortcut,
  MenubarSub,
  MenubarSubContent,
  MenubarSubTrigger,
  MenubarTrigger,
} from "@/components/ui/menubar";
import { shortcutHint } from "./shortcut-keys";

// Placeholder menus: every entry closes its menu and changes nothing; the marks are fixed.
const keep = () => {};

export function AppMenubar() {
  return (
    <Menubar className="rounded-none border-x-0 border-t-0">
      <MenubarMenu>
        <MenubarTrigger className="font-bold">Ornifen</MenubarTrigger>
        <MenubarContent>
          <MenubarItem>About Ornifen</MenubarItem>
          <MenubarSeparator />
          <MenubarItem>
            Preferences... <MenubarShortcut>{shortcutHint(",")}</MenubarShortcut>
          </MenubarItem>
          <MenubarSeparator />
          <MenubarItem disabled>Check for Updates</MenubarItem>
          <MenubarSeparator />
          <MenubarItem>
            Hide Ornifen <MenubarShortcut>{shortcutHint("H")}</MenubarShortcut>
          </MenubarItem>
          <MenubarItem>
            Quit Ornifen <MenubarShortcut>{shortcutHint("Q")}</MenubarShortcut>
          </MenubarItem>
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu>
        <MenubarTrigger>Notes</MenubarTrigger>
        <MenubarContent>
          <MenubarItem>
            New Note <MenubarShortcut>{shortcutHint("N")}</MenubarShortcut>
          </MenubarItem>
          <MenubarItem disabled>Duplicate Note</MenubarItem>
          <MenubarSeparator />
          <MenubarSub>
            <MenubarSubTrigger>Sort By</MenubarSubTrigger>
            <MenubarSubContent>
              <MenubarItem>Date</MenubarItem>
              <MenubarItem>Title</MenubarItem>
            </MenubarSubContent>
          </MenubarSub>
          <MenubarSub>
            <MenubarSubTrigger>Export</MenubarSubTrigger>
            <MenubarSubContent>
              <MenubarItem>Markdown</MenubarItem>
              <MenubarItem>Plain Text</MenubarItem>
            </MenubarSubContent>
          </MenubarSub>
          <MenubarSeparator />
          <MenubarItem>
            Find... <MenubarShortcut>{shortcutHint("F")}</MenubarShortcut>
          </MenubarItem>
        </MenubarContent>
      </MenubarMenu>
      <MenubarMenu>
        <MenubarTrigger>Study</MenubarTrigger>
        <MenubarContent>
          <MenubarCheckboxItem checked={false} onCheckedChange={keep}>
            Shuffle Cards
          </MenubarCheckboxItem>
          <MenubarCheckboxItem checked onCheckedChange={keep}>
            Show Hints
          </MenubarCheckboxItem>
          <MenubarSeparator />
          <MenubarLabel inset>Bag Size</MenubarLabel>
          <MenubarRadioGroup value="medium" onValueChange={keep}>
            <MenubarRadioItem value="small">Small</MenubarRadioItem>
            <MenubarRadioItem value="medium">Medium</MenubarRadioItem>
            <MenubarRadioItem value="large">Large</MenubarRadioItem>
          </MenubarRadioGroup>
        </MenubarContent>
      </MenubarMenu>
    </Menubar>
  );
}
