% The transforms taking complex values interleaved (the modules under test)
% and those of separate planes (GAUSSGRID_TEST_PLANES_DIR) give the same
% bits in one Octave process: each case through the one, then through the
% other, compared with isequal (class, size, complexity and values).  The
% cases cover what each layout reads and writes differently: real,
% complex, single and all-zero data, positions held as complex arrays with
% zero imaginary parts, batches, the single-precision path, and results
% the host hands back as real arrays.
1;

function v = values(kind, dims)
  switch kind
    case 'real',     v = randn(dims);
    case 'complex',  v = complex(randn(dims), randn(dims));
    case 'single',   v = single(complex(randn(dims), randn(dims)));
    case 'zeroimag', v = complex(randn(dims), zeros(dims));
    case 'zeros',    v = complex(zeros(dims), zeros(dims));
  end
end

function out = run_cases(cases)
  out = cell(rows(cases), 1);
  for n = 1:rows(cases)
    [kind, K, N1, N2, C, tol, data, positions, seed] = cases{n, :};
    rand('seed', seed);  randn('seed', seed);
    x1 = (rand(K, 1) - 0.5) * 3 * N1;  x2 = (rand(K, 1) - 0.5) * 3 * N2;
    switch positions
      case 'complexzero', x1 = complex(x1, zeros(size(x1)));  x2 = complex(x2, 0 * x2);
      case 'single',      x1 = single(x1);
    end
    if strcmp(kind, 'adjoint')
      args = {x1, x2, values(data, [K, C]), N1, N2};
      f = @nufft2_adjoint;
    else
      args = {x1, x2, squeeze(values(data, [N2, N1, C]))};
      f = @nufft2_forward;
    end
    if tol > 0, args{end + 1} = tol; end
    out{n} = f(args{:});
  end
end

planes = getenv('GAUSSGRID_TEST_PLANES_DIR');
if isempty(planes)
  printf('test_layouts: the transforms are built with separate planes only; nothing to compare\n');
  return;
end
if ! exist(fullfile(planes, 'nufft2_forward.mex'), 'file')
  error('test_layouts: GAUSSGRID_TEST_PLANES_DIR names no folder of transform modules');
end
fftw('threads', 1);
%        kind       K     N1  N2  C  tol    data        positions      seed
cases = {
  'adjoint', 3000, 32, 24, 1, 0,    'complex',  'real',        1;
  'adjoint', 3000, 17,  9, 1, 1e-5, 'real',     'real',        2;
  'adjoint', 3000, 32, 24, 1, 0,    'single',   'single',      3;
  'adjoint', 3000, 16, 16, 1, 0,    'zeroimag', 'complexzero', 4;
  'adjoint', 3000, 16, 12, 1, 0,    'zeros',    'real',        5;
  'adjoint', 3000, 24, 16, 3, 1e-5, 'complex',  'complexzero', 6;
  'adjoint',    0,  8,  6, 1, 0,    'complex',  'real',        7;
  'forward', 3000, 32, 24, 1, 0,    'complex',  'real',        8;
  'forward', 3000, 17,  9, 1, 1e-5, 'real',     'real',        9;
  'forward', 3000, 32, 24, 1, 0,    'single',   'single',     10;
  'forward', 3000, 16, 16, 1, 0,    'zeroimag', 'complexzero',11;
  'forward', 3000, 16, 12, 1, 0,    'zeros',    'real',       12;
  'forward', 3000, 24, 16, 3, 1e-5, 'complex',  'complexzero',13;
  'forward',    0,  8,  6, 1, 0,    'complex',  'real',       14;
  'forward', 30000, 64, 64, 1, 1e-9, 'complex', 'real',       15;
};
[mine, theirs] = run_with_both(@run_cases, cases, planes);
failures = {};
for n = 1:rows(cases)
  a = mine{n};  b = theirs{n};
  if ! strcmp(class(a), class(b)) || ! isequal(size(a), size(b)) || ...
     iscomplex(a) != iscomplex(b) || ! isequal(a, b)
    failures{end + 1} = sprintf('case %d (%s, %s data, %s positions, C = %d): the layouts differ', ...
                                n, cases{n, 1}, cases{n, 7}, cases{n, 8}, cases{n, 5});
  end
end
printf('test_layouts: %d cases in both layouts, %d differ\n', rows(cases), numel(failures));
if ! isempty(failures)
  error('test_layouts:\n  %s', strjoin(failures, '\n  '));
end
