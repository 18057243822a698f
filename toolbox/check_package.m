function check_package(tarball, functions, threads, road)
% check_package(tarball, functions, threads, road): installs the package
% tarball into a fresh temporary prefix with package lists of its own (the
% user's lists are never touched), loads it, checks that each of the
% functions runs its compiled module and has its help, that gaussgrid_info
% shows threads beginning with the text `threads` and the host road `road`
% (and, on Linux, interleaved complex values), and runs `pkg test`.  Any failure raises an error.
  root = tempname();
  mkdir(root);
  here = pwd();
  cd(root);  % pkg test writes its log into the current folder
  cleanup = onCleanup(@() remove_tree(here, root));
  pkg('prefix', fullfile(root, 'share'), fullfile(root, 'lib'));
  pkg('local_list', fullfile(root, 'local_packages'));
  pkg('global_list', fullfile(root, 'global_packages'));

  tic;
  pkg('install', '-local', tarball);
  printf('pkg install: %.1f s\n', toc);
  pkg('load', 'gaussgrid');
  for n = 1:numel(functions)
    f = functions{n};
    where = which(f);
    assert(strncmp(where, root, numel(root)) && strcmp(where(end-3:end), '.mex'), ...
           '%s resolves to "%s", not to the installed module', f, where);
    text = help(f);
    assert(! isempty(strfind(text, upper(f))) && ! isempty(strfind(text, 'Example')), ...
           'help %s does not show the help file', f);
  end

  info = gaussgrid_info();
  assert(strncmp(info.threads, threads, numel(threads)) && strcmp(info.host_road, road), ...
         'the package has threads "%s" on the road "%s", expected "%s..." on "%s"', ...
         info.threads, info.host_road, threads, road);
  printf('threads: %s; host road: %s\n', info.threads, info.host_road);
  % On Linux the package's transforms take complex values interleaved.
  if isunix() && ! ismac()
    assert(strcmp(info.complex_values, 'interleaved'), ...
           'the package transforms take complex values "%s"', info.complex_values);
  end

  tic;
  report = evalc('pkg test gaussgrid');
  printf('%s\npkg test: %.1f s\n', report, toc);
  failed = regexp(report, 'FAIL\s+(\d+)', 'tokens', 'once');
  passed = regexp(report, 'PASS\s+(\d+)', 'tokens', 'once');
  assert(! isempty(failed) && str2double(failed{1}) == 0, 'pkg test reported failures');
  assert(! isempty(passed) && str2double(passed{1}) > 0, 'pkg test ran no tests');
  for n = 1:numel(functions)
    counts = regexp(report, [functions{n} '\.m\s+pass\s+(\d+)/(\d+)'], 'tokens', 'once');
    assert(numel(counts) == 2 && strcmp(counts{1}, counts{2}), ...
           'the tests of %s did not all pass', functions{n});
  end
end

function remove_tree(here, root)
  cd(here);
  confirm_recursive_rmdir(false);
  rmdir(root, 's');
end
