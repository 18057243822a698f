% The host functions the transforms call (sort, fftshift, fft2, ifft2),
% shadowed by user functions on a temporary path that raise an error or
% return an array of the wrong size, of class single, with three dimensions,
% or []: every call must end in an error, either the function's own or one
% naming the function and what it returned; the process must not grow over
% repeated failing calls with many points; and once the shadows are gone the
% same process must compute the same bits as before.  A host road that
% does not ask for sort or fftshift (the fft road asks for fft2 and ifft2
% alone) must return, with them shadowed, the same bits as without.
1;

% Whether the transform `entry` under test calls the host function `name`:
% its -info text says whether its road asks the host to sort and shift.
function yes = road_calls(entry, name)
  text = feval(entry, '-info');
  switch name
    case 'sort'
      yes = ! isempty(strfind(text, 'host sort: yes'));
    case 'fftshift'
      yes = ! isempty(strfind(text, 'host shift: yes'));
    otherwise
      yes = true;
  end
end

function kb = rss_kb()
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end

% <root>/<name>/<name>.m: a function that misbehaves as the global
% gg_shadow_mode says (the order vector is sort's second output).
function dir = write_shadow(root, name)
  dir = fullfile(root, name);
  mkdir(dir);
  fid = fopen(fullfile(dir, [name '.m']), 'w');
  fprintf(fid, [...
    'function [y, order] = %s(x)\n' ...
    '  global gg_shadow_mode\n' ...
    '  switch gg_shadow_mode\n' ...
    '    case ''error'',  error(''gg:shadow'', ''%s shadowed to fail'');\n' ...
    '    case ''size'',   y = complex(zeros(2, 2));  order = [1 2; 3 4];\n' ...
    '    case ''single'', y = single(x);  order = single((1:numel(x))'');\n' ...
    '    case ''nd'',     y = zeros(rows(x), ceil(columns(x) / 2), 2);  order = zeros(2, 1, 2);\n' ...
    '    case ''empty'',  y = [];  order = [];\n' ...
    '  end\n' ...
    'end\n'], name, name);
  fclose(fid);
end

function remove_shadows(root, dirs, warned)
  global gg_shadow_mode
  warning('off', 'all', 'local');  % rmpath of a directory not on the path
  for n = 1:numel(dirs)
    rmpath(dirs{n});
  end
  confirm_recursive_rmdir(false, 'local');
  if exist(root, 'dir'), rmdir(root, 's'); end
  warning(warned.state, 'Octave:shadowed-function');
  clear -global gg_shadow_mode
end

% The error a call must end in when `name` (the function in `file`)
% misbehaves as `mode` says, for a grid of M x N (sort: an order vector of
% K elements): what it returned, and where the host's which finds it.
function text = expected_error(entry, name, mode, M, N, K, file)
  if strcmp(mode, 'error')
    text = [name ' shadowed to fail'];
    return;
  end
  switch mode
    case 'size',   got = '2 x 2 double';
    case 'single', got = sprintf('%d x %d single', M, N);
    case 'nd',     got = sprintf('%d x %d x 2 double', M, N / 2);
    case 'empty',  got = '0 x 0 double';
  end
  if strcmp(name, 'sort')
    if strcmp(mode, 'single'), got = sprintf('%d x 1 single', K); end
    if strcmp(mode, 'nd'), got = '2 x 1 x 2 double'; end
    text = sprintf('%s: the host''s sort returned a %s array as the order vector; expected %d double elements', entry, got, K);
  else
    text = sprintf('%s: the host''s %s returned a %s array; expected %d x %d double', entry, name, got, M, N);
  end
  text = sprintf('%s (%s is %s, as which(''%s'') finds it)', text, name, file, name);
end

function v = ifelse_(c, a, b)
  if c, v = a; else, v = b; end
end

function run_host_faults()
  global gg_shadow_mode
  modes = {'error', 'size', 'single', 'nd', 'empty'};
  names = {'sort', 'fftshift', 'fft2', 'ifft2'};
  root = tempname();
  mkdir(root);
  warned = warning('query', 'Octave:shadowed-function');
  dirs = cellfun(@(n) write_shadow(root, n), names, 'UniformOutput', false);
  cleanup = onCleanup(@() remove_shadows(root, dirs, warned));
  warning('off', 'Octave:shadowed-function');

  rand('seed', 5);  randn('seed', 5);
  N1 = 16;  N2 = 12;  K = 40;
  x1 = (rand(K, 1) - 0.5) * 2 * N1;  x2 = (rand(K, 1) - 0.5) * 2 * N2;
  d = randn(K, 1) + 1i * randn(K, 1);  f = randn(N2, N1) + 1i * randn(N2, N1);
  F0 = nufft2_adjoint(x1, x2, d, N1, N2);
  t0 = nufft2_forward(x1, x2, f);
  % The host functions each entry calls, and a call of it.
  entries = {
    'nufft2_adjoint', {'fftshift', 'ifft2'}, @() nufft2_adjoint(x1, x2, d, N1, N2);
    'nufft2_forward', {'sort', 'fftshift', 'fft2'}, @() nufft2_forward(x1, x2, f);
  };

  failures = {};  refused = 0;
  for e = 1:rows(entries)
    [entry, called, run_call] = entries{e, :};
    for n = 1:numel(called)
      name = called{n};
      addpath(dirs{strcmp(names, name)});
      for m = 1:numel(modes)
        gg_shadow_mode = modes{m};
        want = expected_error(entry, name, modes{m}, 2 * N2, 2 * N1, K, ...
                              fullfile(dirs{strcmp(names, name)}, [name '.m']));
        try
          result = run_call();
          if ! road_calls(entry, name)
            if ! isequal(result, ifelse_(strcmp(entry, 'nufft2_adjoint'), F0, t0))
              failures{end+1} = sprintf('%s with %s "%s", never called: other bits', entry, name, modes{m});
            end
          else
            failures{end+1} = sprintf('%s with %s "%s": returned', entry, name, modes{m});
          end
        catch err
          if ! road_calls(entry, name)
            failures{end+1} = sprintf('%s with %s "%s", never called: error "%s"', ...
                                      entry, name, modes{m}, err.message);
          elseif isempty(strfind(err.message, want))
            failures{end+1} = sprintf('%s with %s "%s": error "%s", expected "%s"', ...
                                      entry, name, modes{m}, err.message, want);
          else
            refused += 1;
          end
        end
      end
      rmpath(dirs{strcmp(names, name)});
    end
  end

  % Repeated failing calls holding large buffers: nothing may stay behind.
  % Every failing call of the forward transform held two coordinate
  % buffers of K doubles (32 MB at K = 2e6) when the host ended it; the
  % adjoint holds its 2*N2 x 2*N1 grids (16 MB each at 512 x 512).
  Kbig = 2e6;
  y1 = (rand(Kbig, 1) - 0.5) * 2 * N1;  y2 = (rand(Kbig, 1) - 0.5) * 2 * N2;
  Kadj = 2e5;  Nadj = 512;
  z1 = (rand(Kadj, 1) - 0.5) * Nadj;  z2 = (rand(Kadj, 1) - 0.5) * Nadj;  dz = randn(Kadj, 1);
  heavy = {
    'nufft2_forward', 'sort', @() nufft2_forward(y1, y2, f);
    'nufft2_forward', 'fftshift', @() nufft2_forward(y1, y2, f);
    'nufft2_forward', 'fft2', @() nufft2_forward(y1, y2, f);
    'nufft2_adjoint', 'fftshift', @() nufft2_adjoint(z1, z2, dz, Nadj, Nadj, 1e-5);
    'nufft2_adjoint', 'ifft2', @() nufft2_adjoint(z1, z2, dz, Nadj, Nadj, 1e-5);
  };
  calls = 10;  limit_kb = 16 * 1024;
  for h = 1:rows(heavy)
    [entry, name, run_call] = heavy{h, :};
    if ! road_calls(entry, name), continue; end
    addpath(dirs{strcmp(names, name)});
    for c = 1:2 + calls
      if c == 3, before = rss_kb(); end
      gg_shadow_mode = modes{mod(c, numel(modes)) + 1};
      try
        run_call();
        failures{end+1} = sprintf('%s with %s "%s" at large sizes: returned', entry, name, gg_shadow_mode);
      catch
      end
    end
    growth = rss_kb() - before;
    rmpath(dirs{strcmp(names, name)});
    printf('test_host_faults: %s with a failing %s: %d calls, RSS %+.1f MB\n', entry, name, calls, growth / 1024);
    if growth > limit_kb
      failures{end+1} = sprintf('%s with a failing %s: the process grew by %.1f MB over %d calls', ...
                                entry, name, growth / 1024, calls);
    end
  end

  % A shadowed which that raises: the message keeps its own text, without
  % the place.
  wdir = fullfile(root, 'which');
  mkdir(wdir);
  fid = fopen(fullfile(wdir, 'which.m'), 'w');
  fprintf(fid, 'function varargout = which(varargin)\n  error(''gg:shadow'', ''which shadowed to fail'');\nend\n');
  fclose(fid);
  gg_shadow_mode = 'size';
  addpath(dirs{strcmp(names, 'ifft2')});
  addpath(wdir);
  try
    nufft2_adjoint(x1, x2, d, N1, N2);
    failures{end+1} = 'ifft2 shadowed, which failing: returned';
  catch err
    want = sprintf('expected %d x %d double (the host did not say where ifft2 comes from)', 2 * N2, 2 * N1);
    if isempty(strfind(err.message, want))
      failures{end+1} = sprintf('ifft2 shadowed, which failing: error "%s", expected "%s"', err.message, want);
    end
  end
  rmpath(wdir);
  rmpath(dirs{strcmp(names, 'ifft2')});

  % Without the shadows the same process computes the same bits.
  if ! isequal(nufft2_adjoint(x1, x2, d, N1, N2), F0) || ! isequal(nufft2_forward(x1, x2, f), t0)
    failures{end+1} = 'results changed after the failing calls';
  end
  printf('test_host_faults: %d misbehaving host functions refused with a clear error, %d failures\n', ...
         refused, numel(failures));
  if ! isempty(failures)
    error('test_host_faults:\n  %s', strjoin(failures, '\n  '));
  end
end

run_host_faults();
