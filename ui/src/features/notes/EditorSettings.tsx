import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Switch } from "@/components/ui/switch";
import { editorFonts, editorThemes } from "./editor-choices";

export interface EditorSettingsProps {
  editorFont: string;
  setEditorFont: (font: string) => void;
  editorFontSize: string | number;
  setEditorFontSize: (size: string) => void;
  editorTheme: string;
  setEditorTheme: (id: string) => void;
  vimMode: boolean;
  setVimMode: (on: boolean) => void;
}

/** The body of the settings popover: font, size, theme and vim mode of the code editor. */
export function EditorSettings(props: EditorSettingsProps) {
  return (
    <div className="grid gap-4">
      <div className="space-y-2">
        <h4 className="font-medium leading-none">Editor settings</h4>
        <p className="text-sm text-muted-foreground">Change editor settings below.</p>
      </div>
      <div className="grid gap-2">
        <div className="grid grid-cols-3 items-center gap-4">
          <Label htmlFor="editor-font">Font</Label>
          <Select value={props.editorFont} onValueChange={props.setEditorFont}>
            <SelectTrigger id="editor-font" className="col-span-2 h-8">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {editorFonts.map((font) => (
                <SelectItem key={font} value={font}>
                  {font}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="grid grid-cols-3 items-center gap-4">
          <Label htmlFor="editor-font-size">Size</Label>
          <Input
            id="editor-font-size"
            type="number"
            className="col-span-2 h-8"
            value={props.editorFontSize}
            onChange={(event) => props.setEditorFontSize(event.target.value)}
          />
        </div>
        <div className="grid grid-cols-3 items-center gap-4">
          <Label htmlFor="editor-theme">Theme</Label>
          <Select value={props.editorTheme} onValueChange={props.setEditorTheme}>
            <SelectTrigger id="editor-theme" className="col-span-2 h-8">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {editorThemes.map((theme) => (
                <SelectItem key={theme.id} value={theme.id}>
                  {theme.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="grid grid-cols-3 items-center gap-4">
          <Label htmlFor="editor-vim-mode">Vim mode</Label>
          <div className="col-span-2">
            <Switch
              id="editor-vim-mode"
              aria-label="Toggle Vim mode"
              checked={props.vimMode}
              onCheckedChange={props.setVimMode}
            />
          </div>
        </div>
      </div>
    </div>
  );
}
